// Cell rendering: non-breaking space references become U+00A0, an autolink
// left open at the end of the cell is closed, and the text is rendered as
// one paragraph by a private terminal renderer 1000000000 columns wide.
#include "tables/cell_render.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/display_width.h"
#include "core/emitter.h"
#include "core/make.h"
#include "tables/table_model.h"
#include "terminal/blocks/terminal_renderer.h"

namespace tavlo {

// A terminal renderer over an emitter of its own.
struct PrivateRenderer {
    PrivateRenderer(const Theme *theme, const TerminalSettings &settings)
        : emitter{}, terminal(emitter, theme, settings) {}

    Emitter emitter;
    RenderState terminal;
};

namespace {

constexpr int32_t kCellWidth = 1000000000;
constexpr std::size_t kSourceFirstCapacity = 128;
constexpr std::size_t kOutputFirstCapacity = 256;
constexpr char kNbsp[] = "\xC2\xA0";

constexpr std::array<std::string_view, 4> kNbspReferences = {"&nbsp;", "&#160;", "&#xA0;",
                                                             "&#xa0;"};

int write_output(void *user, const void *bytes, std::size_t length) {
    auto &cells = *static_cast<CellRenderer *>(user);
    if (!failed(cells.output->append(bytes, length, kOutputFirstCapacity))) return 0;
    cells.output_failed = true;
    return -1;
}

bool append_source(CellRenderer &cells, std::string_view bytes) {
    return !failed(cells.source.append(bytes, kSourceFirstCapacity));
}

std::size_t reference_length(std::string_view text) {
    for (const std::string_view reference : kNbspReferences) {
        if (text.starts_with(reference)) return reference.size();
    }
    return 0;
}

// Appends cell text with every tab written as the spaces up to the next tab
// stop, counted in columns of the cell text from its start (the columns of
// its text once rendered where only code span backticks are markup).
bool append_expanded(CellRenderer &cells, std::string_view text, int &column) {
    static constexpr char kSpaces[] = "        ";
    static_assert(sizeof(kSpaces) == kTabStop + 1);
    while (!text.empty()) {
        const std::size_t tab = std::min(text.find('\t'), text.size());
        if (!append_source(cells, text.substr(0, tab))) return false;
        // Code span backticks are markup and take no columns.
        const auto ticks = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(tab), '`');
        column += text_width(text.data(), tab) - static_cast<int>(ticks);
        if (tab == text.size()) return true;
        const int spaces = spaces_to_tab_stop(column);
        if (!append_source(cells, std::string_view(kSpaces, static_cast<std::size_t>(spaces)))) {
            return false;
        }
        column += spaces;
        text.remove_prefix(tab + 1);
    }
    return true;
}

// The cell text with its non-breaking space references replaced and its
// tabs expanded.
bool copy_source(CellRenderer &cells, std::string_view cell) {
    cells.source.clear();
    int column = 0;
    std::size_t from = 0;
    std::size_t at = cell.find('&');
    while (at != std::string_view::npos) {
        const std::size_t length = reference_length(cell.substr(at));
        if (length > 0) {
            if (!append_expanded(cells, cell.substr(from, at - from), column)) return false;
            if (!append_source(cells, kNbsp)) return false;
            column += 1;
            from = at + length;
        }
        at = cell.find('&', at + 1);
    }
    return append_expanded(cells, cell.substr(from), column);
}

void destroy_private_renderer(CellRenderer &cells) {
    PrivateRenderer *renderer = cells.renderer;
    if (renderer == nullptr) return;
    terminal_release(renderer->terminal);
    emitter_release(renderer->emitter);
    destroy(*cells.hooks, renderer);
    cells.renderer = nullptr;
}

bool same_settings(const TerminalSettings &a, const TerminalSettings &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

Status create_private_renderer(CellRenderer &cells, const RendererOptions &options,
                               const Theme *theme, const TerminalSettings &settings) {
    if (cells.renderer != nullptr && same_settings(cells.settings, settings)) return STATUS_OK;
    destroy_private_renderer(cells);
    auto *renderer = make<PrivateRenderer>(*cells.hooks, theme, settings);
    if (renderer == nullptr) return STATUS_OUT_OF_MEMORY;
    RendererOptions own = options;
    own.trace = TraceHook{};
    own.scratch_buffer = nullptr;
    own.scratch_capacity = 0;
    if (!emitter_init(renderer->emitter, options.allocator, own, FORMAT_ANSI)) {
        destroy(*cells.hooks, renderer);
        return STATUS_OUT_OF_MEMORY;
    }
    cells.renderer = renderer;
    cells.settings = settings;
    return STATUS_OK;
}

Status run_private_renderer(CellRenderer &cells) {
    RenderState &terminal = cells.renderer->terminal;
    const Sink sink{&cells, write_output};
    const token text{TOKEN_TEXT, cells.source.data(), cells.source.size(), 0};
    const token end{TOKEN_DOCUMENT_END, nullptr, 0, 0};
    const bool done = !failed(render_token(terminal, text, &sink)) &&
                      !failed(render_token(terminal, end, &sink)) &&
                      !failed(terminal_finish(terminal, &sink));
    const bool out_of_memory =
        cells.output_failed || terminal.emitter.failure_status == STATUS_OUT_OF_MEMORY;
    terminal_reset_document(terminal);
    scratch_clear(terminal.emitter);
    clear_failure(terminal.emitter);
    if (done) return STATUS_OK;
    return out_of_memory ? STATUS_OUT_OF_MEMORY : STATUS_IO_ERROR;
}

}  // namespace

void cell_renderer_init(CellRenderer &cells, AllocatorHooks *hooks) {
    cells = CellRenderer{};
    cells.hooks = hooks;
    cells.source.use(*hooks);
    scanner_init(cells.scanner, hooks);
}

void cell_renderer_release(CellRenderer &cells) {
    if (cells.hooks == nullptr) return;
    destroy_private_renderer(cells);
    cells.source.release();
    scanner_release(cells.scanner);
}

TerminalSettings cell_settings(const RendererOptions &options, bool hyperlinks) {
    const int32_t wrap_limit =
        options.margin_right > 0 ? kCellWidth - options.margin_right : kCellWidth;
    TerminalSettings settings = terminal_settings(options, wrap_limit);
    settings.osc8 = hyperlinks ? 1 : 0;
    return settings;
}

Status render_cell(CellRenderer &cells, const RendererOptions &options, const Theme *theme,
                   const TerminalSettings &settings, std::string_view cell, OwnedBuffer &out) {
    out.clear();
    cells.output = &out;
    cells.output_failed = false;
    if (!copy_source(cells, cell)) return STATUS_OUT_OF_MEMORY;
    if (!scanner_prepare(cells.scanner, cells.source.view())) return STATUS_OUT_OF_MEMORY;
    if (has_open_angle_at_end(cells.scanner) && !append_source(cells, ">")) {
        return STATUS_OUT_OF_MEMORY;
    }
    if (cells.source.empty()) return STATUS_OK;
    if (Status status = create_private_renderer(cells, options, theme, settings)) return status;
    if (Status status = run_private_renderer(cells)) return status;
    if (!out.empty() && out.view().back() == '\n') {
        out.resize_within(out.size() - 1);
        out.data()[out.size()] = '\0';
    }
    return STATUS_OK;
}

}  // namespace tavlo
