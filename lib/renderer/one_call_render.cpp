// render and render_cstr: a whole document through a parser created for the
// call, and free_string for the texts render_cstr returns.
#include "renderer/one_call_render.h"

#include <cstring>

#include "core/sink_io.h"
#include "renderer/instance_state.h"
#include "renderer/pull_parser.h"
#include "renderer/renderer_operations.h"

namespace tavlo {
namespace {

// The source of a parse that drives this library's own terminal renderer:
// while the parse works through one read, the renderer's finished pieces
// wait and go to the sink together; before every read they go out, so
// that all decided output has left whenever the input may wait.
struct ReleasingSource {
    const Source *source;
    InstanceState *state;
    const Sink *sink;
    bool sink_failed = false;  // releasing the pieces failed

    static std::size_t read(void *user, void *buffer, std::size_t capacity, int *error) {
        auto &self = *static_cast<ReleasingSource *>(user);
        Emitter &emitter = self.state->emitter;
        if (failed(self.release())) {
            self.sink_failed = true;
            *error = 1;
            return 0;
        }
        const std::size_t count = self.source->read(self.source->user, buffer, capacity, error);
        if (*error == 0 && count > 0) hold_pieces(emitter);
        return count;
    }

    Result release() {
        const BoundSink bound(state->emitter, sink);
        return release_held_pieces(state->emitter);
    }
};

bool holds_pieces(const Renderer &renderer) {
    return direct_writers(renderer).byte_run != nullptr && renderer.state->format == FORMAT_ANSI;
}

// Steps shared by render and render_cstr once the arguments are checked.
Status run_document(Renderer *renderer, const Source *source, const Sink *sink) {
    InstanceState &state = *renderer->state;
    start_document(state);

    Parser *parser = nullptr;
    Status status = create_parser(&state.options, &parser);
    if (status == STATUS_OUT_OF_MEMORY) {
        (void)record_out_of_memory(state.emitter);
        return status;
    }
    if (status != STATUS_OK || !parser || !parser->parse) {
        if (status == STATUS_OK) {
            // A parser without its operations cannot be used (nor destroyed).
            status = STATUS_INVALID_ARGUMENT;
        }
        set_error_text(state.emitter.last_error, "parser creation failed");
        return status;
    }
    parser_offer_direct_writers(parser, direct_writers(*renderer));
    parser_pass_fence_info(parser, wants_fence_info(*renderer));
    auto destroy_parser = [parser] {
        if (parser->destroy) parser->destroy(parser);
    };
    if (!renderer->write_token || !renderer->finish) {
        destroy_parser();
        return STATUS_INVALID_ARGUMENT;
    }
    status = begin(renderer, sink);
    if (status != STATUS_OK) {
        destroy_parser();
        return status;
    }
    ReleasingSource releasing{source, &state, sink};
    const Source pieces_released{&releasing, ReleasingSource::read};
    status = parser->parse(parser, holds_pieces(*renderer) ? &pieces_released : source, renderer, sink);
    // After a failure, what was decided before it still goes out.
    static_cast<void>(releasing.release());
    if (releasing.sink_failed) {
        status = fail_write(state, "sink write failed");
    } else if (status != STATUS_OK) {
        close_open_controls(state, sink);
        const char *message = parser->last_error ? parser->last_error(parser) : nullptr;
        if (message && *message) set_error_text(state.emitter.last_error, message);
    }
    destroy_parser();
    return status;
}

}  // namespace

Status render(Renderer *renderer, const Source *source, const Sink *sink) {
    if (!renderer || !renderer->state) return STATUS_INVALID_ARGUMENT;
    if (!source || !source->read || !sink || !sink->write) {
        return fail_argument(*renderer->state, "render requires instance, source, and sink");
    }
    return run_document(renderer, source, sink);
}

Status render_cstr(Renderer *renderer, const char *markdown, char **out) {
    if (out) *out = nullptr;
    if (!renderer || !renderer->state) return STATUS_INVALID_ARGUMENT;
    InstanceState &state = *renderer->state;
    if (!out || !markdown) {
        return fail_argument(state, "render_cstr requires instance, markdown, and out");
    }

    StringSource text{markdown, std::strlen(markdown), 0};
    Source source = string_source(text);
    StringBuilder builder{state.emitter.caller_hooks, {nullptr, 0, 0}, false};
    Sink sink = string_builder_sink(builder);

    Status status = run_document(renderer, &source, &sink);
    if (status != STATUS_OK) {
        mem_release(state.emitter.caller_hooks, builder.bytes.data, builder.bytes.capacity);
        if (builder.failed) {
            (void)record_out_of_memory(state.emitter);
            return STATUS_OUT_OF_MEMORY;
        }
        return status;
    }

    char *result = builder.bytes.data;
    std::size_t size = builder.bytes.length + 1;
    if (!result) {
        result = static_cast<char *>(mem_allocate(state.emitter.caller_hooks, 1));
        if (result) result[0] = '\0';
    } else if (builder.bytes.capacity != size) {
        result = static_cast<char *>(
            mem_reallocate(state.emitter.caller_hooks, builder.bytes.data, builder.bytes.capacity, size));
        if (!result) mem_release(state.emitter.caller_hooks, builder.bytes.data, builder.bytes.capacity);
    }
    if (!result) {
        (void)record_out_of_memory(state.emitter);
        return STATUS_OUT_OF_MEMORY;
    }
    *out = result;
    return STATUS_OK;
}

void free_string(Renderer *renderer, char *text) {
    if (!text) return;
    AllocatorHooks hooks =
        renderer && renderer->state ? renderer->state->emitter.caller_hooks : default_hooks();
    mem_release(hooks, text, std::strlen(text) + 1);
}

}  // namespace tavlo
