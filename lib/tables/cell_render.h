// Rendering one table cell's Markdown into styled terminal text with a
// private terminal renderer that never wraps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/owned_buffer.h"
#include "tables/row_cells.h"
#include "tavlo.h"
#include "terminal/render_state.h"

namespace tavlo {

struct PrivateRenderer;

// One private renderer, created on first use and kept for every cell of the
// tables of one parse (made anew only when other settings are asked for),
// with the buffers of the cell being rendered.
struct CellRenderer {
    AllocatorHooks *hooks;
    PrivateRenderer *renderer;
    TerminalSettings settings;  // of `renderer`
    OwnedBuffer source;   // the cell text as handed to the private renderer
    OwnedBuffer *output;  // receives the rendered bytes
    bool output_failed;   // growing the output failed
    CellScanner scanner;
};

void cell_renderer_init(CellRenderer &cells, AllocatorHooks *hooks);
void cell_renderer_release(CellRenderer &cells);

// The private renderer's settings for a table renderer with `options`:
// 1000000000 columns and the given hyperlink setting.
TerminalSettings cell_settings(const RendererOptions &options, bool hyperlinks);

// Renders the trimmed cell text into `out` (its old content replaced) with
// `settings` and `theme`; the private renderer takes its memory from
// `options.allocator` with the options' pool and scratch limits. Returns 0,
// 2 (out of memory) or 3 (another failure).
Status render_cell(CellRenderer &cells, const RendererOptions &options, const Theme *theme,
                   const TerminalSettings &settings, std::string_view cell, OwnedBuffer &out);
// The same, appending to what `out` holds. A cell of letters, digits and
// spaces is written without the private renderer, as it would write it.
Status render_cell_append(CellRenderer &cells, const RendererOptions &options, const Theme *theme,
                          const TerminalSettings &settings, std::string_view cell, OwnedBuffer &out);
// Appends what the private renderer writes for the cell, whatever its text.
Status render_cell_privately(CellRenderer &cells, const RendererOptions &options, const Theme *theme,
                             const TerminalSettings &settings, std::string_view cell, OwnedBuffer &out);

}  // namespace tavlo
