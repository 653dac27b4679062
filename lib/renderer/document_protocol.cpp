// One document: begin, write_token and finish with their argument checks, the
// per-document reset and the conversion of failures into a status.
#include <cstring>

#include "renderer/instance_state.h"
#include "renderer/renderer_operations.h"
#include "terminal/blocks/terminal_renderer.h"

namespace tavlo {
namespace {

bool has_state(const Renderer *renderer) { return renderer && renderer->state; }

bool has_writer(const Sink *sink) { return sink && sink->write; }

// Records the message of a failed argument check when there is an object to
// hold it.
Status refuse(Renderer *renderer, const char *message) {
    if (has_state(renderer)) return fail_argument(*renderer->state, message);
    return STATUS_INVALID_ARGUMENT;
}

// These are the token kinds whose text pointer is read. A null text is accepted only with length
// 0.
bool needs_text(int32_t kind) {
    return kind == TOKEN_TEXT || kind == TOKEN_SPACE || kind == TOKEN_CODE_TEXT ||
           kind == TOKEN_CHART || kind == TOKEN_LINK_DEFINITION;
}

}  // namespace

// Both formats' renderers are reset whatever this instance's format is. The failure record is
// cleared last.
void reset_document(InstanceState &state) {
    scratch_clear(state.emitter);
    terminal_reset_document(state.terminal);
    html_reset_document(state.html);
    clear_failure(state.emitter);
}

// `open_controls` and `sink_failed` are cleared only here, not by reset_document. This lets
// close_open_controls still see what a failed document left open after fail_write has reset it.
void start_document(InstanceState &state) {
    reset_document(state);
    state.open_controls = OpenControls{};
    state.emitter.sink_failed = false;
}

void close_open_controls(InstanceState &state, const Sink *sink) {
    // After a failed sink write, the sink is not written again. Without a writer there is nowhere
    // to write.
    if (state.emitter.sink_failed || !has_writer(sink)) return;
    char closing[kClosingControlsSize];
    const std::size_t length = closing_controls(state.open_controls, closing);
    // The document has failed already; this write can only make it end
    // cleaner, so its own result does not matter.
    if (length == 0) return;
    const BoundSink bound(state.emitter, sink);
    static_cast<void>(emit_bytes(state.emitter, closing, length));
}

// Unlike fail_reset and fail_write, this leaves the document state untouched, so a refused call
// does not disturb a document in progress.
Status fail_argument(InstanceState &state, const char *message) {
    set_error_text(state.emitter.last_error, message);
    return STATUS_INVALID_ARGUMENT;
}

// The reset comes first because it clears the error text, which would otherwise wipe the new
// message.
Status fail_reset(InstanceState &state, Status status, const char *message) {
    reset_document(state);
    set_error_text(state.emitter.last_error, message);
    return status;
}

// Off the per-token path: kept out of line so write_token stays small.
[[gnu::cold, gnu::noinline]] Status fail_write(InstanceState &state, const char *message) {
    // The recorded text and status are copied before reset_document clears them. The forced
    // terminator keeps the copy a string even when the stored text filled the whole array.
    char recorded[kErrorTextSize];
    std::memcpy(recorded, state.emitter.last_error, kErrorTextSize);
    recorded[kErrorTextSize - 1] = '\0';
    const Status recorded_status = state.emitter.failure_status;
    reset_document(state);
    // An inner failure that recorded a status keeps both that status and its text.
    if (recorded_status != STATUS_OK) {
        set_error_text(state.emitter.last_error, recorded);
        return recorded_status;
    }
    // Otherwise the result is an I/O error. For example, a sink that refuses with nothing recorded
    // yields STATUS_IO_ERROR and "sink write failed".
    set_error_text(state.emitter.last_error, recorded[0] ? recorded : message);
    return STATUS_IO_ERROR;
}

namespace {

// write_token's work for a token that passes its checks, one per format.
Status write_terminal_token(Renderer *renderer, const token &tok, const Sink *sink) {
    InstanceState &state = *renderer->state;
    return failed(render_token(state.terminal, tok, sink)) ? fail_write(state, "sink write failed")
                                                           : STATUS_OK;
}

Status write_html_token(Renderer *renderer, const token &tok, const Sink *sink) {
    InstanceState &state = *renderer->state;
    return failed(html_write_token(state.html, tok, sink)) ? fail_write(state, "sink write failed")
                                                           : STATUS_OK;
}

}  // namespace

Status write_token(Renderer *renderer, const token *tok, const Sink *sink) {
    static constexpr const char *kMessage = "write_token requires renderer, token, and sink";
    if (!has_state(renderer) || !has_writer(sink) || !tok) return refuse(renderer, kMessage);
    InstanceState &state = *renderer->state;
    // A text token with a null pointer and a nonzero length is refused before any rendering.
    if (needs_text(tok->kind) && !tok->text && tok->length != 0) {
        return fail_argument(state, "text token missing text");
    }
    // HTML goes to the HTML writer, and every other format goes to the terminal renderer.
    return state.format == FORMAT_HTML ? write_html_token(renderer, *tok, sink)
                                       : write_terminal_token(renderer, *tok, sink);
}

// Has no argument checks of its own. It is handed out only by direct_writers, which requires this
// file's write_token and a non-null state.
Status write_byte_run(Renderer *renderer, int32_t kind, const char *bytes, std::size_t length,
                      const Sink *sink) {
    InstanceState &state = *renderer->state;
    const Result result = state.format == FORMAT_HTML
                              ? html_write_byte_run(state.html, kind, bytes, length, sink)
                              : render_byte_run(state.terminal, kind, bytes, length, sink);
    return failed(result) ? fail_write(state, "sink write failed") : STATUS_OK;
}

DirectWriters direct_writers(const Renderer &renderer) {
    // A renderer with another write_token, or with no state, gets empty writers.
    if (renderer.write_token != write_token || renderer.state == nullptr) return DirectWriters{};
    // The token writer is chosen once by format, which skips write_token's checks and format test
    // on each token.
    return {write_byte_run,
            renderer.state->format == FORMAT_HTML ? write_html_token : write_terminal_token};
}

bool wants_fence_info(const Renderer &renderer) {
    // Fence info is wanted only when the terminal settings carry code styles.
    return renderer.state != nullptr && renderer.state->terminal.settings.code_styles != nullptr;
}

Status finish(Renderer *renderer, const Sink *sink) {
    if (!has_state(renderer) || !has_writer(sink)) {
        return refuse(renderer, "finish requires renderer and sink");
    }
    InstanceState &state = *renderer->state;
    const Result result = state.format == FORMAT_HTML ? html_finish(state.html, sink)
                                                      : terminal_finish(state.terminal, sink);
    // On failure fail_write resets the document. On success the reset below clears it for the next
    // document.
    if (failed(result)) return fail_write(state, "sink write failed");
    reset_document(state);
    return STATUS_OK;
}

const char *last_error(Renderer *renderer) {
    if (!has_state(renderer)) return "invalid instance";
    return renderer->state->emitter.last_error;
}

}  // namespace tavlo

extern "C" Status begin(Renderer *renderer, const Sink *sink) {
    using namespace tavlo;
    if (!has_state(renderer) || !has_writer(sink)) {
        return refuse(renderer, "begin requires renderer and sink");
    }
    InstanceState &state = *renderer->state;
    // `head_written` is set only after html_begin succeeds, so a failed begin tries again on the
    // next call. ANSI output needs nothing here.
    if (state.format == FORMAT_HTML && !state.html.head_written) {
        if (failed(html_begin(state.html, sink))) return fail_write(state, "sink write failed");
        state.html.head_written = 1;
    }
    return STATUS_OK;
}
