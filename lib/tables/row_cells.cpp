// Row recognition and cell splitting with the protected constructs.
#include "tables/row_cells.h"

#include <algorithm>
#include <array>
#include <cstring>


namespace tavlo {
namespace {

// Initial byte size of each scanner array. Divided by the element size, it gives the first element
// count.
constexpr std::size_t kIndexFirstBytes = 256;
// Means "not found" for positions, and "nothing remembered" for failure memory.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

using chars::is_digit;
using chars::is_letter;
using chars::is_white;

template <typename T>
bool push(PoolArray<T> &array, const T &item) {
    // Returns false only when growing the array fails.
    return !failed(array.push_back(item, kIndexFirstBytes / sizeof(T)));
}

// Zero when text[at] is not a backtick.
std::size_t run_length(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && text[end] == '`') ++end;
    return end - at;
}

// Records every maximal backtick run once, because each search resumes after the end of the run
// just found. The runs are then sorted by length and start, so that closing_run can binary-search
// for one exact length. For example, "a``b`c``" gives runs (2,1), (1,4) and (2,6), ordered as
// (1,4), (2,1), (2,6).
bool index_backtick_runs(CellScanner &scanner) {
    const std::string_view text = scanner.text;
    std::size_t at = text.find('`');
    while (at != std::string_view::npos) {
        const std::size_t length = run_length(text, at);
        if (!push(scanner.runs, BacktickRun{length, at})) return false;
        at = text.find('`', at + length);
    }
    std::sort(scanner.runs.begin(), scanner.runs.end(), [](const BacktickRun &a, const BacktickRun &b) {
        return a.length != b.length ? a.length < b.length : a.start < b.start;
    });
    return true;
}

// Pairs each "]" with the nearest unpaired "[" using the stack. A backslash skips the next byte,
// so escaped brackets are never paired. An unmatched "]" is ignored, and unmatched "[" entries are
// dropped when the stack is cleared. Pairs arrive in closing order and are then sorted by opening
// position. For example, "[a[b]]" records (2,4) and then (0,5), and sorting gives (0,5), (2,4).
bool index_brackets(CellScanner &scanner) {
    const std::string_view text = scanner.text;
    std::size_t depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            ++i;
        } else if (c == '[') {
            if (!push(scanner.stack, i)) return false;
            ++depth;
        } else if (c == ']' && depth > 0) {
            --depth;
            // After the decrement, depth is the index of the top of the stack.
            const std::size_t open = scanner.stack[depth];
            scanner.stack.resize_within(depth);
            if (!push(scanner.brackets, BracketPair{open, i})) return false;
        }
    }
    scanner.stack.clear();
    std::sort(scanner.brackets.begin(), scanner.brackets.end(),
              [](const BracketPair &a, const BracketPair &b) { return a.open < b.open; });
    return true;
}

// Start of the first run of exactly `length` backticks at or after `from`.
std::size_t closing_run(CellScanner &scanner, std::size_t length, std::size_t from) {
    const BacktickRun *runs = scanner.runs.begin();
    const BacktickRun *end = scanner.runs.end();
    // lower_bound, using the same ordering as the sort, finds the first run not less than (length,
    // from). A run of a different length there means no closer exists.
    const BacktickRun *found =
        std::lower_bound(runs, end, BacktickRun{length, from}, [](const BacktickRun &a, const BacktickRun &b) {
            return a.length != b.length ? a.length < b.length : a.start < b.start;
        });
    return (found != end && found->length == length) ? found->start : kNone;
}

// Only a "[" that index_brackets paired is found; any other position gives kNone.
std::size_t closing_bracket(CellScanner &scanner, std::size_t open) {
    const BracketPair *pairs = scanner.brackets.begin();
    const BracketPair *end = scanner.brackets.end();
    const BracketPair *found = std::lower_bound(
        pairs, end, open, [](const BracketPair &a, std::size_t at) { return a.open < at; });
    return (found != end && found->open == open) ? found->close : kNone;
}

// Failed searches are remembered for one end of scanning at a time.
void forget_failures(CellScanner &scanner, std::size_t to) {
    // While the end stays the same, remembered failures persist across searches within one row. A
    // new end discards them all, because a search that failed before one end could succeed before
    // a larger one.
    if (scanner.failures_to == to) return;
    scanner.failures_to = to;
    scanner.no_double_quote_from = kNone;
    scanner.no_single_quote_from = kNone;
    scanner.no_comment_end_from = kNone;
}

// First `needle` at or after `from` and before `to`, remembering a search
// that failed in `none_from`.
std::size_t find_before(CellScanner &scanner, std::string_view needle, std::size_t from,
                        std::size_t to, std::size_t &none_from) {
    // Once a search from some point has failed before this end, no later start can succeed. For
    // example, after "\"" was not found from 10 up to 40, a search from 15 up to 40 returns kNone
    // without scanning.
    if (from >= none_from) return kNone;
    // Cutting the text at `to` keeps a match wholly before `to`.
    const std::size_t at = scanner.text.substr(0, to).find(needle, from);
    if (at == std::string_view::npos) {
        none_from = from;
        return kNone;
    }
    return at;
}

std::size_t find_quote(CellScanner &scanner, char quote, std::size_t from, std::size_t to) {
    forget_failures(scanner, to);
    std::size_t &none_from =
        quote == '"' ? scanner.no_double_quote_from : scanner.no_single_quote_from;
    return find_before(scanner, std::string_view(&quote, 1), from, to, none_from);
}

std::size_t find_comment_end(CellScanner &scanner, std::size_t from, std::size_t to) {
    forget_failures(scanner, to);
    return find_before(scanner, "-->", from, to, scanner.no_comment_end_from);
}

// After the ")" that closes the "(" at `open`; nested parentheses count,
// escapes are honoured and, in a link destination, quoted titles are
// skipped. An unmatched "(" protects up to `to`.
std::size_t skip_parentheses(CellScanner &scanner, std::size_t open, std::size_t to,
                             bool titles) {
    const std::string_view text = scanner.text;
    // depth already counts the "(" at `open`.
    std::size_t depth = 1;
    std::size_t i = open + 1;
    while (i < to) {
        const char c = text[i];
        if (c == '\\') {
            // An escape may step past `to`, and then `to` is returned.
            i += 2;
            continue;
        }
        if (titles && (c == '"' || c == '\'')) {
            const std::size_t close = find_quote(scanner, c, i + 1, to);
            // An unclosed quote counts as a plain byte. A closed quote's contents are skipped, so
            // a ")" inside a title does not close the parentheses.
            i = close == kNone ? i + 1 : close + 1;
            continue;
        }
        if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return i + 1;
        }
        ++i;
    }
    return to;
}

// "<" scheme ":" ... ">" or "<" address with "@" ">": the end after ">",
// or kNone.
std::size_t autolink_end(std::string_view text, std::size_t open, std::size_t to) {
    std::size_t i = open + 1;
    bool scheme = false;
    // A scheme is a letter followed by letters, digits, "+", "-" or ".", ending in ":". The "@"
    // search below restarts at open + 1 and covers those bytes too.
    if (i < to && is_letter(text[i])) {
        std::size_t j = i + 1;
        while (j < to && (is_letter(text[j]) || is_digit(text[j]) || text[j] == '+' ||
                          text[j] == '-' || text[j] == '.')) {
            ++j;
        }
        scheme = j < to && text[j] == ':';
    }
    bool at_sign = false;
    for (; i < to; ++i) {
        const char c = text[i];
        if (c == '>') return (scheme || at_sign) && i > open + 1 ? i + 1 : kNone;
        if (c == '<' || is_white(c)) return kNone;
        if (c == '@') at_sign = true;
    }
    return kNone;
}

std::size_t skip_blanks(std::string_view text, std::size_t i, std::size_t to) {
    while (i < to && is_white(text[i])) ++i;
    return i;
}

// An attribute value after "=": quoted, or a run without blanks, quotes,
// "=", "<", ">" and "`". Returns its end or kNone.
std::size_t attribute_value_end(CellScanner &scanner, std::size_t i, std::size_t to) {
    const std::string_view text = scanner.text;
    if (i >= to) return kNone;
    if (text[i] == '"' || text[i] == '\'') {
        const std::size_t close = find_quote(scanner, text[i], i + 1, to);
        return close == kNone ? kNone : close + 1;
    }
    const std::size_t start = i;
    while (i < to && !is_white(text[i]) && std::strchr("\"'=<>`", text[i]) == nullptr) {
        ++i;
    }
    // An empty unquoted value fails.
    return i > start ? i : kNone;
}

// An opening or closing tag: "<", optional "/", a name of a letter and
// letters, digits or "-", attributes, optional "/", ">".
std::size_t tag_end(CellScanner &scanner, std::size_t open, std::size_t to) {
    const std::string_view text = scanner.text;
    std::size_t i = open + 1;
    if (i < to && text[i] == '/') ++i;
    if (i >= to || !is_letter(text[i])) return kNone;
    while (i < to && (is_letter(text[i]) || is_digit(text[i]) || text[i] == '-')) ++i;
    for (;;) {
        const std::size_t after_blanks = skip_blanks(text, i, to);
        if (after_blanks >= to) return kNone;
        if (text[after_blanks] == '>') return after_blanks + 1;
        if (text[after_blanks] == '/') {
            return after_blanks + 1 < to && text[after_blanks + 1] == '>' ? after_blanks + 2 : kNone;
        }
        const char first = text[after_blanks];
        // Each attribute must be preceded by a blank. For example, in "<a b=\"x\"c>" the "c"
        // follows the value directly, so after_blanks equals i and the tag fails.
        if (after_blanks == i || !(is_letter(first) || first == '_' || first == ':')) return kNone;
        i = after_blanks + 1;
        while (i < to && (is_letter(text[i]) || is_digit(text[i]) ||
                          std::strchr("_.:-", text[i]) != nullptr)) {
            ++i;
        }
        const std::size_t before_equals = skip_blanks(text, i, to);
        // Without "=", the attribute has no value and the loop goes on to the next one.
        if (before_equals < to && text[before_equals] == '=') {
            i = attribute_value_end(scanner, skip_blanks(text, before_equals + 1, to), to);
            if (i == kNone) return kNone;
        }
    }
}

// End of the autolink or inline HTML that starts at the "<" at `open`, or
// kNone when it is a plain "<".
std::size_t angle_construct_end(CellScanner &scanner, std::size_t open, std::size_t to) {
    const std::string_view text = scanner.text;
    // A comment runs from "<!--" to the first "-->" before `to`. The test on open + 4 keeps the
    // opener itself inside the range.
    if (text.substr(open, 4) == "<!--" && open + 4 <= to) {
        const std::size_t close = find_comment_end(scanner, open + 4, to);
        return close == kNone || close + 3 > to ? kNone : close + 3;
    }
    // Autolinks are tried before tags.
    const std::size_t link = autolink_end(text, open, to);
    if (link != kNone) return link;
    return tag_end(scanner, open, to);
}

// Escapes, code spans, brackets and link destinations are always protected;
// these add parentheses and the constructs between "<" and ">".
enum ProtectFlags : unsigned {
    kProtectParentheses = 1,
    kProtectAngles = 2,
};

// Position after the protected construct starting at `at`, or `at` when
// the byte there starts none.
std::size_t skip_construct(CellScanner &scanner, std::size_t at, std::size_t to, unsigned flags) {
    const std::string_view text = scanner.text;
    switch (text[at]) {
    case '\\':
        // An escape covers the next byte, clamped to `to`.
        return std::min(at + 2, to);
    case '`': {
        // The opening run is measured within `to`, and its closer must have exactly the same
        // length and end by `to`. Otherwise only the opening run is skipped, and its backticks
        // stay literal. In "a ``b`` c", the run at 2 has length 2, its closer starts at 5, and the
        // result is 7.
        const std::size_t length = run_length(text.substr(0, to), at);
        const std::size_t close = closing_run(scanner, length, at + length);
        if (close == kNone || close + length > to) return at + length;
        return close + length;
    }
    case '[': {
        const std::size_t close = closing_bracket(scanner, at);
        // An unpaired "[", or one whose "]" is at or past `to`, protects nothing.
        if (close == kNone || close >= to) return at;
        // A "(" right after the "]" starts a link destination, in which quoted titles may hold
        // ")".
        if (close + 1 < to && text[close + 1] == '(') {
            return skip_parentheses(scanner, close + 1, to, true);
        }
        return close + 1;
    }
    case '(':
        return (flags & kProtectParentheses) ? skip_parentheses(scanner, at, to, false) : at;
    case '<': {
        if (!(flags & kProtectAngles)) return at;
        const std::size_t end = angle_construct_end(scanner, at, to);
        return end == kNone ? at : end;
    }
    default:
        return at;
    }
}

// The bytes that end a cell or may start a protected construct.
constexpr std::array<bool, 256> cell_syntax_table() {
    std::array<bool, 256> table{};
    for (const char c : std::string_view("|\\`[(<")) table[static_cast<unsigned char>(c)] = true;
    return table;
}

constexpr std::array<bool, 256> kCellSyntax = cell_syntax_table();

// First unprotected `stop` byte ("|" or "<", both cell syntax) in
// [from, to), or `to`.
std::size_t scan_to(CellScanner &scanner, std::size_t from, std::size_t to, char stop,
                    unsigned flags) {
    const std::string_view text = scanner.text;
    std::size_t i = from;
    while (i < to) {
        while (i < to && !kCellSyntax[static_cast<unsigned char>(text[i])]) ++i;
        if (i == to) break;
        const char c = text[i];
        if (c == stop) return i;
        const std::size_t after = skip_construct(scanner, i, to, flags);
        // A byte that starts no construct under these flags advances the scan by one, so the scan
        // always moves forward.
        i = after > i ? after : i + 1;
    }
    return to;
}

}  // namespace

// Trims blanks and CR. A line is not a row if it lacks a leading "|" and is indented more than
// three blanks, if its only content is pipes, or if it has no inner "|" and no leading one. For
// example, "| a |" gives the range of " a ", "a | b" gives the whole line, and "||" and "a |" give
// nothing.
std::optional<ContentRange> row_bounds(std::string_view line) {
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && is_row_blank(line[begin])) ++begin;
    while (end > begin && is_row_blank(line[end - 1])) --end;
    if (begin == end) return std::nullopt;
    const bool leading_pipe = line[begin] == '|';
    if (!leading_pipe && begin > 3) return std::nullopt;
    if (leading_pipe) ++begin;
    if (end > begin && line[end - 1] == '|') --end;
    if (begin == end) return std::nullopt;
    const bool inner_pipe = line.substr(begin, end - begin).find('|') != std::string_view::npos;
    if (!inner_pipe && !leading_pipe) return std::nullopt;
    return ContentRange{begin, end};
}

// The hooks pointer is dereferenced, so it must not be null.
void scanner_init(CellScanner &scanner, AllocatorHooks *hooks) {
    scanner = CellScanner{};
    scanner.runs.use(*hooks);
    scanner.brackets.use(*hooks);
    scanner.stack.use(*hooks);
}

void scanner_release(CellScanner &scanner) {
    scanner.runs.release();
    scanner.brackets.release();
    scanner.stack.release();
}

bool scanner_prepare(CellScanner &scanner, std::string_view text) {
    scanner.text = text;
    scanner.runs.clear();
    scanner.brackets.clear();
    scanner.stack.clear();
    // Setting failures_to to kNone makes forget_failures clear old failures even when the new text
    // has the length of the last one.
    scanner.failures_to = kNone;
    forget_failures(scanner, text.size());
    // Indexing is skipped when the text has no backtick, or no "[".
    if (text.find('`') != std::string_view::npos && !index_backtick_runs(scanner)) return false;
    return text.find('[') == std::string_view::npos || index_brackets(scanner);
}

std::size_t next_cell_end(CellScanner &scanner, std::size_t from, std::size_t to) {
    // Cell ends protect parentheses and angle constructs as well.
    return scan_to(scanner, from, to, '|', kProtectParentheses | kProtectAngles);
}

bool has_open_angle_at_end(CellScanner &scanner) {
    const std::string_view text = scanner.text;
    // tail becomes the start of the last run of bytes with no blank and no ">". The quick find
    // rules out texts with no "<" in that run before the full scan. For "a `<` <b", tail is 6. The
    // "<" at 3 lies inside a code span and is skipped, and the one at 6 is found, so the result is
    // true.
    std::size_t tail = text.size();
    while (tail > 0 && !is_white(text[tail - 1]) && text[tail - 1] != '>') --tail;
    if (text.find('<', tail) == std::string_view::npos) return false;
    std::size_t at = scan_to(scanner, 0, text.size(), '<', 0);
    while (at < text.size()) {
        if (at >= tail) return true;
        at = scan_to(scanner, at + 1, text.size(), '<', 0);
    }
    return false;
}

ContentRange trim_range(std::string_view text, ContentRange range) {
    while (range.begin < range.end && is_row_blank(text[range.begin])) ++range.begin;
    while (range.end > range.begin && is_row_blank(text[range.end - 1])) --range.end;
    return range;
}

void split_cells(CellScanner &scanner, const ContentRange &content, std::size_t columns,
                 bool extend_last, RowCells &out) {
    // count keeps counting past the limit so that rows can be compared by cell count, while stored
    // stops at the limit. For content "a|b|c" with two columns, extend_last gives "a" and "b|c"
    // with count 2. Without it, "a" and "b" are stored and count is 3.
    out.stored = 0;
    out.count = 0;
    const std::size_t limit = std::min(columns, kMaxColumns);
    std::size_t from = content.begin;
    for (;;) {
        std::size_t end = next_cell_end(scanner, from, content.end);
        if (extend_last && out.count + 1 == limit) end = content.end;
        if (out.stored < limit) {
            out.cells[out.stored++] = trim_range(scanner.text, ContentRange{from, end});
        }
        ++out.count;
        if (end >= content.end) break;
        from = end + 1;
    }
}

bool split_row(CellScanner &scanner, std::string_view row, std::size_t columns,
               bool extend_last, RowCells &out) {
    out.stored = 0;
    out.count = 0;
    const std::optional<ContentRange> content = row_bounds(row);
    if (!content) return true;
    // The scanner is prepared with the whole line, so the cell ranges are positions in `row`.
    if (!scanner_prepare(scanner, row)) return false;
    split_cells(scanner, *content, columns, extend_last, out);
    return true;
}

}  // namespace tavlo
