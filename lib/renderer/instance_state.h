// The renderer instance's private state block: the emitter (memory, error
// text, emission buffer), the normalised configuration and the renderer of
// the chosen format.
#pragma once

#include <cstdint>

#include "core/emitter.h"
#include "html/html_writer.h"
#include "renderer/table_drawers.h"
#include "tavlo.h"
#include "terminal/open_controls.h"
#include "terminal/render_state.h"
#include "themes/code_colours.h"

namespace tavlo {
struct Theme;
}

struct InstanceState {
    // The emitter is set up afterwards (emitter_init); nothing here allocates.
    InstanceState(int32_t format, const RendererOptions &options, const tavlo::Theme *theme,
                  int32_t working_width);

    tavlo::Emitter emitter;
    int32_t format;               // FORMAT_ANSI or FORMAT_HTML
    RendererOptions options;      // normalised copy; options.allocator is the pool view
    // Columns available for text before the left margin is taken off: for
    // ANSI the width less a positive right margin, otherwise the width.
    int32_t working_width;
    const tavlo::Theme *theme;
    // The renderer of either format: FORMAT_ANSI output as it is, or the
    // terminal text that `html` captures and translates.
    RenderState terminal;
    tavlo::HtmlWriter html;       // FORMAT_HTML output
    // The table drawers of the two formats; `tables` is the one of this
    // instance's format, chosen when it is created.
    tavlo::TerminalTableDrawer terminal_tables;
    tavlo::HtmlTableDrawer html_tables;
    tavlo::TableDrawer *tables;
    // The theme's styles for coloured code, when code colouring is on
    // (the renderers point at them).
    tavlo::CodeStyles code_styles;
    // What the ANSI output written so far leaves open (followed through the
    // emitter's watch); cleared when a document starts.
    tavlo::OpenControls open_controls;
};

namespace tavlo {

// Per-document reset: empties the scratch buffer (setting up the built-in
// area when there is none), clears every per-document field of the renderers
// and the last-error text; keeps configuration, theme, HTML title, pool and
// allocated buffers.
void reset_document(InstanceState &state);

// The start of a document: the per-document reset, and nothing open on the
// output yet.
void start_document(InstanceState &state);

// After a failed document: closes the hyperlink and resets the style that
// the ANSI output was left in (one piece through the emitter), so the output
// ends clean whatever stopped it. Nothing when a sink write failed: that
// sink is not written again.
void close_open_controls(InstanceState &state, const Sink *sink);

// Error-reporting rules shared by the renderer operations.
Status fail_argument(InstanceState &state, const char *message);  // 1, state untouched
Status fail_reset(InstanceState &state, Status status, const char *message);
// A failed write: the status and text of a recorded inner failure (out of
// memory, a chart's refusal), else 3 with a text recorded without a status
// or with `message`. Resets the document state.
Status fail_write(InstanceState &state, const char *message);

}  // namespace tavlo
