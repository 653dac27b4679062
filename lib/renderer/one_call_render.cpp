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
    status = parser->parse(parser, source, renderer, sink);
    if (status != STATUS_OK) {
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
