// Fenced code blocks, chart fences and the fence info string.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/allocator.h"
#include "core/error_text.h"
#include "parser/block_parser_helpers.h"

namespace tavlo {

// ---- Info string ------------------------------------------------------------

namespace {

constexpr unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && is_blank(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Case-insensitive comparison; with `key` set, "_" in text matches "-".
bool same_word(std::string_view text, std::string_view word, bool key = false) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = lower(static_cast<unsigned char>(text[i]));
        if (key && c == '_') c = '-';
        if (c != static_cast<unsigned char>(word[i])) return false;
    }
    return true;
}

constexpr int32_t kSortAscending = CHART_SORT_ASCENDING;
constexpr int32_t kSortDescending = CHART_SORT_DESCENDING;
constexpr int32_t kColoursOff = CHART_COLOURS_OFF;

// Applies one option to the descriptor; false for an invalid option.
bool apply_chart_option(std::string_view option, int32_t &descriptor) {
    const std::size_t equals = option.find('=');
    std::string_view key = option;
    std::string_view value;
    const bool has_value = equals != std::string_view::npos;
    if (has_value) {
        key = trim_blanks(option.substr(0, equals));
        value = trim_blanks(option.substr(equals + 1));
        if (value.empty() || value.find('=') != std::string_view::npos) return false;
    }
    if (key.empty()) return false;
    if (same_word(key, "sort", true)) {
        if (!has_value || same_word(value, "desc") || same_word(value, "descending")) {
            descriptor = (descriptor | kSortDescending) & ~kSortAscending;
        } else if (same_word(value, "asc") || same_word(value, "ascending")) {
            descriptor = (descriptor | kSortAscending) & ~kSortDescending;
        } else if (same_word(value, "none") || same_word(value, "off")) {
            descriptor &= ~(kSortAscending | kSortDescending);
        } else {
            return false;
        }
        return true;
    }
    if (same_word(key, "colored-bars", true) || same_word(key, "color-bars", true)) {
        if (!has_value || same_word(value, "true") || same_word(value, "yes") ||
            same_word(value, "on") || same_word(value, "1")) {
            descriptor &= ~kColoursOff;
        } else if (same_word(value, "false") || same_word(value, "no") || same_word(value, "off") ||
                   same_word(value, "0")) {
            descriptor |= kColoursOff;
        } else {
            return false;
        }
        return true;
    }
    return false;
}

}  // namespace

int32_t classify_fence_info(const char *bytes, std::size_t length) {
    if (bytes == nullptr) return 0;
    const std::string_view info = trim_blanks(std::string_view(bytes, length));
    if (info.empty() || info.front() == ',') return 0;
    const std::size_t comma = info.find(',');
    const std::string_view word = trim_blanks(info.substr(0, comma));
    int32_t descriptor = 0;
    if (same_word(word, "tvl-bar-chart") || same_word(word, "tvl-horizontal-bar-chart")) {
        descriptor = CHART_KIND_HORIZONTAL;
    } else if (same_word(word, "tvl-vertical-bar-chart")) {
        descriptor = CHART_KIND_VERTICAL;
    } else if (same_word(word, "tvl-tile-chart")) {
        descriptor = CHART_KIND_TILES;
    } else {
        return 0;
    }
    std::string_view rest = comma == std::string_view::npos ? std::string_view() : info.substr(comma + 1);
    while (!rest.empty()) {
        const std::size_t next = rest.find(',');
        const std::string_view option = trim_blanks(rest.substr(0, next));
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        if (option.empty()) continue;
        if (!apply_chart_option(option, descriptor)) return 0;
    }
    return descriptor;
}

// ---- Opening line -------------------------------------------------------------

void open_fence_line(BlockParser &p, std::size_t indent, char fence_char) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    ls.head_len = 0;
    bs.fence_info_pending = true;
    bs.fence_info.clear();
    bs.fence_length = 3;
    bs.fence_char = fence_char;
    bs.fence_indent = indent;
    // The closing fence is indented from the content of the item the fence
    // opened in, which may be an outer item of a nested list.
    bs.fence_container_col = enclosing_content_col(bs, indent);
    ls.streaming = true;
    ls.line_kind = LineKind::fence_info;
}

// ---- Code fence ---------------------------------------------------------------

namespace {

// A line inside a code fence, read as far as the head goes: the quote
// markers of the fence's container, then spaces.
struct FenceLineScan {
    bool decided;         // a byte after the prefix and the spaces was seen
    std::size_t content;  // index after the container's quote markers
    std::size_t spaces;   // spaces that follow them
};

FenceLineScan scan_fence_line(const LineState &ls, int32_t quote_depth) {
    std::size_t i = 0;
    for (int32_t level = 0; level < quote_depth; ++level) {
        std::size_t j = i;
        while (j < ls.head_len && ls.head[j] == ' ') ++j;
        if (j == ls.head_len) return {false, i, j - i};
        if (ls.head[j] != '>' || j - i > 3) break;
        i = j + 1;
        if (i == ls.head_len) return {false, i, 0};
        if (ls.head[i] == ' ') ++i;
    }
    std::size_t j = i;
    while (j < ls.head_len && ls.head[j] == ' ') ++j;
    return {j < ls.head_len, i, j - i};
}

// Every line of the block is quoted like the opening line. The opening
// line's levels stay open for the first code line.
Status open_fence_quotes(BlockParser &p) {
    BlockState &bs = *p.block;
    if (bs.fence_quotes_open) {
        bs.fence_quotes_open = false;
    } else if (Status s = emit_repeated(p, TOKEN_QUOTE_START, bs.fence_quote_depth)) {
        return s;
    }
    p.line.quote_open = bs.fence_quote_depth;
    return STATUS_OK;
}

// Emits the head after the container's prefix and the opening fence's
// indentation as code text.
Status emit_fence_code(BlockParser &p, const FenceLineScan &scan) {
    LineState &ls = p.line;
    if (Status s = open_fence_quotes(p)) return s;
    const std::size_t from = scan.content + std::min<uint64_t>(scan.spaces, p.block->fence_indent);
    const uint64_t length = from < ls.head_len ? ls.head_len - from : 0;
    ls.head_len = 0;
    if (length == 0) return STATUS_OK;
    return emit(p, TOKEN_CODE_TEXT, ls.head + from, length, 0);
}

Status start_fence_code_line(BlockParser &p, const FenceLineScan &scan) {
    p.line.streaming = true;
    p.line.line_kind = LineKind::code;
    return emit_fence_code(p, scan);
}

Status close_code_fence(BlockParser &p) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    bs.in_fence = false;
    ls.head_len = 0;
    ls.streaming = true;
    ls.line_kind = LineKind::ignored;
    bs.prev_quote_depth = 0;
    if (Status s = emit_mark(p, TOKEN_CODE_END)) return s;
    const int32_t open = bs.fence_quotes_open ? bs.fence_quote_depth : 0;
    bs.fence_quotes_open = false;
    bs.fence_quote_depth = 0;
    return emit_repeated(p, TOKEN_QUOTE_END, open);
}

// A closing fence is a run of at least as many backticks as opened the
// block, indented at most 3 from the container's content, and nothing but
// blanks after it. What the head holds of such a line so far:
struct ClosingFence {
    bool possible;      // the head is backticks at a closing indentation, then blanks
    bool closes;        // ... and the run is long enough
    bool run_at_end;    // the run reaches the end of the head: it may grow
};

ClosingFence closing_fence(const LineState &ls, const BlockState &bs, const FenceLineScan &scan) {
    const std::size_t ticks_at = scan.content + scan.spaces;
    if (!scan.decided || scan.spaces > bs.fence_container_col + 3 || ls.head[ticks_at] != bs.fence_char) {
        return {false, false, false};
    }
    std::size_t end = ticks_at;
    while (end < ls.head_len && ls.head[end] == bs.fence_char) ++end;
    const bool run_at_end = end == ls.head_len;
    const bool long_enough = end - ticks_at >= bs.fence_length;
    while (end < ls.head_len && is_blank(static_cast<unsigned char>(ls.head[end]))) ++end;
    const bool possible = end == ls.head_len;
    return {possible, possible && long_enough, run_at_end};
}

}  // namespace

Status code_fence_head_step(BlockParser &p) {
    LineState &ls = p.line;
    const FenceLineScan scan = scan_fence_line(ls, p.block->fence_quote_depth);
    if (!scan.decided) return STATUS_OK;  // blank so far: may still close the block
    // Waits: a run of backticks and blanks closes the block if the line ends
    // with it; anything after it makes the line code.
    const ClosingFence fence = closing_fence(ls, *p.block, scan);
    if (fence.possible && (fence.closes || fence.run_at_end)) return STATUS_OK;
    return start_fence_code_line(p, scan);
}

std::optional<std::size_t> fence_code_line_indent(const BlockParser &p, const char *bytes,
                                                  std::size_t length) {
    const LineState &ls = p.line;
    const BlockState &bs = *p.block;
    if (ls.streaming || ls.head_len != 0 || ls.quote_marks != 0 || !bs.in_fence || bs.chart_open ||
        bs.in_comment || bs.fence_quote_depth != 0) {
        return std::nullopt;
    }
    std::size_t spaces = 0;
    while (spaces < length && bytes[spaces] == ' ') ++spaces;
    if (spaces == length || spaces + 1 > kLineHeadSize) return std::nullopt;
    const char first = bytes[spaces];
    if (first == '\n' || first == '\r' || first == bs.fence_char) return std::nullopt;
    return std::min<uint64_t>(spaces, bs.fence_indent);
}

Status start_fence_code_text(BlockParser &p) {
    return start_fence_code_line(p, FenceLineScan{true, 0, 0});
}

Status code_fence_head_full(BlockParser &p, unsigned char byte) {
    if (Status s = start_fence_code_line(p, scan_fence_line(p.line, p.block->fence_quote_depth))) {
        return s;
    }
    const char c = static_cast<char>(byte);
    return emit(p, TOKEN_CODE_TEXT, &c, 1, 0);
}

Status code_fence_held_line_end(BlockParser &p, bool &closed) {
    const FenceLineScan scan = scan_fence_line(p.line, p.block->fence_quote_depth);
    closed = closing_fence(p.line, *p.block, scan).closes;
    if (closed) return close_code_fence(p);
    return emit_fence_code(p, scan);
}

Status body_append(BlockParser &p, ByteBuffer &body, const char *bytes, std::size_t length) {
    constexpr std::size_t kBodyFirstCapacity = 256;
    // Even an empty body holds its NUL, so that it is never a null pointer.
    const bool kept = length != 0
                          ? buffer_append(body, *p.hooks, bytes, length, kBodyFirstCapacity)
                          : buffer_reserve(body, *p.hooks, body.length + 1, kBodyFirstCapacity);
    if (!kept) {
        set_error_text(p.last_error, "out of memory");
        return STATUS_OUT_OF_MEMORY;
    }
    if (length == 0) body.data[body.length] = '\0';
    return STATUS_OK;
}

// ---- Chart fence ----------------------------------------------------------------

namespace {

Status chart_append(BlockParser &p, const char *bytes, std::size_t length) {
    return body_append(p, p.block->chart_body, bytes, length);
}

enum class ScanResult : uint8_t { no_content_yet, failed, content };

struct ChartScan {
    ScanResult result;
    std::size_t content;
};

// The quote prefix of a chart line: spaces and ">" markers, each marker
// with at most one following space.
ChartScan scan_chart_prefix(const LineState &ls, uint64_t item_indent) {
    std::size_t i = 0;
    bool saw_marker = false;
    for (;;) {
        std::size_t spaces = 0;
        while (i + spaces < ls.head_len && ls.head[i + spaces] == ' ') ++spaces;
        if (i + spaces == ls.head_len) return {ScanResult::no_content_yet, ls.head_len};
        if (ls.head[i + spaces] == '>') {
            if (spaces > 3) return {ScanResult::failed, 0};
            i += spaces + 1;
            saw_marker = true;
            if (i < ls.head_len && ls.head[i] == ' ') ++i;
            continue;
        }
        if (!saw_marker) {
            uint64_t limit = 3;
            if (item_indent > 0 && spaces >= item_indent) limit = item_indent + 3;
            if (spaces > limit) return {ScanResult::failed, 0};
        }
        return {ScanResult::content, i + spaces};
    }
}

// Start of the body text: leading spaces and quote markers removed.
std::size_t chart_text_start(const LineState &ls) {
    std::size_t i = 0;
    for (;;) {
        while (i < ls.head_len && ls.head[i] == ' ') ++i;
        if (i < ls.head_len && ls.head[i] == '>') {
            ++i;
            if (i < ls.head_len && ls.head[i] == ' ') ++i;
            continue;
        }
        return i;
    }
}

// Three or more fence characters followed only by blanks.
bool is_closing_fence(const LineState &ls, std::size_t from, char fence_char) {
    std::size_t i = from;
    while (i < ls.head_len && ls.head[i] == fence_char) ++i;
    if (i - from < 3) return false;
    while (i < ls.head_len && is_blank(static_cast<unsigned char>(ls.head[i]))) ++i;
    return i == ls.head_len;
}

}  // namespace

Status start_chart_body_line(BlockParser &p) {
    LineState &ls = p.line;
    ls.streaming = true;
    ls.line_kind = LineKind::chart_body;
    const std::size_t start = chart_text_start(ls);
    const std::size_t length = ls.head_len - start;
    ls.head_len = 0;
    return chart_append(p, ls.head + start, length);
}

Status chart_head_step(BlockParser &p) {
    LineState &ls = p.line;
    const ChartScan scan = scan_chart_prefix(ls, p.block->item_indent);
    if (scan.result == ScanResult::no_content_yet) return STATUS_OK;
    if (scan.result == ScanResult::content) {
        std::size_t ticks = 0;
        while (scan.content + ticks < ls.head_len && ls.head[scan.content + ticks] == p.block->fence_char) ++ticks;
        if (ticks >= 3) {
            std::size_t i = scan.content + ticks;
            while (i < ls.head_len && is_blank(static_cast<unsigned char>(ls.head[i]))) ++i;
            if (i == ls.head_len) return STATUS_OK;  // may be the closing fence
        } else if (ticks > 0 && scan.content + ticks == ls.head_len) {
            return STATUS_OK;
        }
    }
    return start_chart_body_line(p);
}

Status chart_head_full(BlockParser &p, unsigned char byte) {
    if (Status s = start_chart_body_line(p)) return s;
    const char c = static_cast<char>(byte);
    return chart_append(p, &c, 1);
}

void comment_byte(BlockState &bs, unsigned char byte) {
    if (byte == '>' && bs.comment_dashes >= 2) {
        bs.in_comment = false;
    } else if (byte == '-') {
        if (bs.comment_dashes < 2) ++bs.comment_dashes;
        return;
    }
    bs.comment_dashes = 0;
}

void drop_comment_line(BlockParser &p) {
    p.line.head_len = 0;
    p.line.streaming = true;
    p.line.line_kind = LineKind::comment;
}

Status fence_stream_byte(BlockParser &p, unsigned char byte) {
    BlockState &bs = *p.block;
    switch (p.line.line_kind) {
    case LineKind::fence_info:
        // Fence characters right after the first three lengthen the fence.
        if (byte == static_cast<unsigned char>(bs.fence_char) &&
            bs.fence_info.size() + uint64_t{3} == bs.fence_length) {
            ++bs.fence_length;
        }
        (void)bs.fence_info.push_back(static_cast<char>(byte));  // the rest is not kept
        return STATUS_OK;
    case LineKind::chart_body: {
        const char c = static_cast<char>(byte);
        return chart_append(p, &c, 1);
    }
    case LineKind::comment:
        comment_byte(bs, byte);
        return STATUS_OK;
    case LineKind::definition:
        return definition_byte(p, byte);
    default:
        return STATUS_OK;
    }
}

Status emit_open_chart(BlockParser &p) {
    BlockState &bs = *p.block;
    const int32_t descriptor = bs.chart_kind;
    bs.chart_open = false;
    bs.chart_kind = 0;
    const uint64_t length = bs.chart_body.length;
    bs.chart_body.length = 0;
    if (Status s = emit(p, TOKEN_CHART, bs.chart_body.data, length, descriptor)) return s;
    const int32_t depth = bs.chart_quote_depth;
    bs.chart_quote_depth = 0;
    return emit_repeated(p, TOKEN_QUOTE_END, depth);
}

Status fence_line_end(BlockParser &p) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    switch (ls.line_kind) {
    case LineKind::fence_info: {
        const int32_t descriptor = classify_fence_info(bs.fence_info.data(), bs.fence_info.size());
        // A code fence passes its info string on with its start when the
        // renderer asked for it (to colour the language it names); the copy
        // outlives the reset.
        InlineString<kFenceInfoSize> info;
        if (p.pass_fence_info) info = bs.fence_info;
        bs.fence_info.clear();
        bs.fence_info_pending = false;
        const int32_t quote_open = ls.quote_open;
        if (descriptor == 0) {
            bs.in_fence = true;
            bs.prev_hard_break = ls.hard_break;
            bs.fence_quote_depth = quote_open;
            bs.fence_quotes_open = quote_open > 0;
            reset_line(ls);
            return emit(p, TOKEN_CODE_START, info.empty() ? nullptr : info.data(), info.size(), 0);
        }
        bs.chart_open = true;
        bs.chart_kind = descriptor;
        bs.chart_body.length = 0;
        bs.chart_quote_depth = quote_open;
        reset_line(ls);
        return STATUS_OK;
    }
    case LineKind::ignored:
    case LineKind::comment:
        finish_line(p);
        return STATUS_OK;
    case LineKind::chart_body:
        finish_line(p);
        return chart_append(p, "\n", 1);
    default:
        break;
    }
    // A held line of an open chart: the closing fence, or a line of blanks
    // and quote markers.
    const ChartScan scan = scan_chart_prefix(ls, bs.item_indent);
    if (scan.result == ScanResult::content && is_closing_fence(ls, scan.content, p.block->fence_char)) {
        ls.line_kind = LineKind::ignored;
        bs.prev_quote_depth = 0;
        finish_line(p);
        return emit_open_chart(p);
    }
    const std::size_t start = chart_text_start(ls);
    const std::size_t length = ls.head_len - start;
    if (Status s = chart_append(p, ls.head + start, length)) return s;
    finish_line(p);
    return chart_append(p, "\n", 1);
}

void release_block_state(BlockState &block, AllocatorHooks &hooks) {
    buffer_release(block.chart_body, hooks);
    buffer_release(block.definition, hooks);
}

}  // namespace tavlo
