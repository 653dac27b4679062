// The renderer's private state block: the library frame (configuration,
// memory, error text, emission buffer) followed by the per-document state of
// every renderer subsystem.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/allocator.h"
#include "core/error_text.h"
#include "core/scratch_buffer.h"
#include "html/html_writer.h"
#include "tavlo.h"
#include "terminal/inline/inline_state.h"
#include "terminal/terminal_state.h"

namespace tavlo {
struct Theme;

struct FrameFields {
    int32_t format;               // FORMAT_ANSI or FORMAT_HTML
    RendererOptions options;      // normalised copy; options.allocator is the pool view
    // Columns available for text before the left margin is taken off: for
    // ANSI the width less a positive right margin, otherwise the width.
    int32_t working_width;
    AllocatorHooks caller_hooks;  // the caller's hooks, as given (after fill-in)
    BlockPool pool;               // built on caller_hooks
    AllocatorHooks pool_view;     // what every internal allocation uses
    const Theme *theme;
    char last_error[kErrorTextSize];
    ScratchBuffer scratch;
    char builtin_scratch[kBuiltinScratchSize];
    char *html_title;             // owned (pool), length + 1 bytes
    std::size_t html_title_length;
    int32_t head_written;
};

}  // namespace tavlo

struct RenderState : tavlo::FrameFields, tavlo::TerminalFields, tavlo::InlineFields {
    tavlo::HtmlWriter html;
};

namespace tavlo {

// Per-document reset: empties the scratch buffer (setting up the built-in
// area when there is none), clears every per-document field of every
// subsystem and the last-error text; keeps configuration, theme, HTML title,
// pool and allocated buffers.
void reset_document(RenderState &state);

// Error-reporting rules shared by the renderer operations.
Status fail_argument(RenderState &state, const char *message);       // 1, state untouched
Status fail_reset(RenderState &state, Status status, const char *message);
// A failed sink write: 2 with "out of memory" kept, 3 with another recorded
// text kept, else 3 with `message`. Resets the document state.
Status fail_write(RenderState &state, const char *message);

// Terminal renderer entry points (lib/terminal).
int render_token(RenderState &state, const token &tok, const Sink *sink);
int terminal_finish(RenderState &state, const Sink *sink);  // ANSI finisher body
void terminal_reset_document(RenderState &state);
void terminal_release(RenderState &state);

}  // namespace tavlo
