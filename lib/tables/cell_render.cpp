// Cell rendering: non-breaking space references become U+00A0, an autolink
// left open at the end of the cell is closed, and the text is rendered as
// one paragraph by a private terminal renderer 1000000000 columns wide.
#include "tables/cell_render.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "core/char_class.h"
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

Status run_private_renderer(CellRenderer &cells, std::string_view source) {
    RenderState &terminal = cells.renderer->terminal;
    const Sink sink{&cells, write_output};
    const token text{TOKEN_TEXT, source.data(), source.size(), 0};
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
    return render_cell_append(cells, options, theme, settings, cell, out);
}

namespace {

// Words of letters and digits with spaces between them: no construct
// starts, nothing is styled or made safe. `spaced`: more than one space
// somewhere between two words.
enum class PlainCell { no, spaced, words };

constexpr uint8_t kWordByte = 1;
constexpr uint8_t kSpaceByte = 2;

constexpr std::array<uint8_t, 256> plain_byte_table() {
    std::array<uint8_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        if (chars::is_alnum(static_cast<unsigned char>(c))) table[c] = kWordByte;
    }
    table[' '] = kSpaceByte;
    return table;
}

constexpr std::array<uint8_t, 256> kPlainByte = plain_byte_table();

PlainCell plain_cell(std::string_view cell) {
    // Spaces at either end would be kept: cells come trimmed.
    if (cell.empty() || cell.front() == ' ' || cell.back() == ' ') return PlainCell::no;
    uint8_t previous = 0;
    bool spaced = false;
    for (const char c : cell) {
        const uint8_t kind = kPlainByte[static_cast<unsigned char>(c)];
        if (kind == 0) return PlainCell::no;
        spaced |= (kind & previous) == kSpaceByte;
        previous = kind;
    }
    return spaced ? PlainCell::spaced : PlainCell::words;
}

int32_t left_margin(const TerminalSettings &settings) {
    return settings.skip_margin ? 0 : std::max(settings.margin_left, 0);
}

// Whether the private renderer would keep `cell` on one line.
bool fits_one_line(const TerminalSettings &settings, std::string_view cell) {
    if (settings.wrap_limit <= 0) return true;
    const int64_t used = static_cast<int64_t>(left_margin(settings)) + std::max(settings.margin_right, 0);
    return static_cast<int64_t>(std::min<std::size_t>(cell.size(), INT32_MAX)) + used < settings.wrap_limit;
}

// What the private renderer writes for a plain cell that fits one line: the
// left margin, then the words with one space between them.
Status append_plain_cell(const TerminalSettings &settings, std::string_view cell, PlainCell plain,
                         OwnedBuffer &out) {
    const auto margin = static_cast<std::size_t>(left_margin(settings));
    if (failed(out.reserve(out.size() + margin + cell.size() + 1, kOutputFirstCapacity))) {
        return STATUS_OUT_OF_MEMORY;
    }
    char *const start = out.data() + out.size();
    char *at = std::fill_n(start, margin, ' ');
    if (plain == PlainCell::words) {
        at = std::copy(cell.begin(), cell.end(), at);
    } else {
        bool space = false;
        for (const char c : cell) {
            if (c == ' ') {
                space = true;
                continue;
            }
            if (space) *at++ = ' ';
            space = false;
            *at++ = c;
        }
    }
    *at = '\0';
    out.resize_within(static_cast<std::size_t>(at - out.data()));
    return STATUS_OK;
}

}  // namespace

Status render_cell_append(CellRenderer &cells, const RendererOptions &options, const Theme *theme,
                          const TerminalSettings &settings, std::string_view cell, OwnedBuffer &out) {
    const PlainCell plain = plain_cell(cell);
    if (plain != PlainCell::no && fits_one_line(settings, cell)) {
        return append_plain_cell(settings, cell, plain, out);
    }
    return render_cell_privately(cells, options, theme, settings, cell, out);
}

Status render_cell_privately(CellRenderer &cells, const RendererOptions &options, const Theme *theme,
                             const TerminalSettings &settings, std::string_view cell, OwnedBuffer &out) {
    // The cell is rendered as it stands unless a reference or a tab has to
    // be written differently first.
    std::string_view source = cell;
    const bool copied = cell.find('&') != std::string_view::npos || cell.find('\t') != std::string_view::npos;
    if (copied) {
        if (!copy_source(cells, cell)) return STATUS_OUT_OF_MEMORY;
        source = cells.source.view();
    }
    if (!scanner_prepare(cells.scanner, source)) return STATUS_OUT_OF_MEMORY;
    if (has_open_angle_at_end(cells.scanner)) {
        if (!copied) {
            cells.source.clear();
            if (!append_source(cells, cell)) return STATUS_OUT_OF_MEMORY;
        }
        if (!append_source(cells, ">")) return STATUS_OUT_OF_MEMORY;
        source = cells.source.view();
    }
    if (source.empty()) return STATUS_OK;
    if (Status status = create_private_renderer(cells, options, theme, settings)) return status;
    // Room for the text and some styles at once: a long cell is not copied
    // while its rendering grows.
    const std::size_t start = out.size();
    if (failed(out.reserve(start + source.size() + kOutputFirstCapacity, kOutputFirstCapacity))) {
        return STATUS_OUT_OF_MEMORY;
    }
    cells.output = &out;
    cells.output_failed = false;
    if (Status status = run_private_renderer(cells, source)) return status;
    if (out.size() > start && out.view().back() == '\n') {
        out.resize_within(out.size() - 1);
        out.data()[out.size()] = '\0';
    }
    return STATUS_OK;
}

}  // namespace tavlo
