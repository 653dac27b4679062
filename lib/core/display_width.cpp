// Display width: UTF-8 decoding that never rejects input, and the column
// width of each code point from two fixed range tables.
#include "core/display_width.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/char_class.h"
#include "core/saturating.h"

namespace tavlo {
namespace {

// An inclusive range of code points: both ends belong to it, so a single code point is written
// with first equal to last.
struct Range {
    uint32_t first;
    uint32_t last;
};

// Combining and other zero-width marks. Nothing above U+FE2F is listed.
constexpr Range kZeroWidthMarks[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711},
    {0x0730, 0x074A}, {0x07A6, 0x07B0}, {0x07EB, 0x07F3}, {0x0816, 0x0819}, {0x081B, 0x0823},
    {0x0825, 0x0827}, {0x0829, 0x082D}, {0x0859, 0x085B}, {0x08D3, 0x0902}, {0x093A, 0x093A},
    {0x093C, 0x093C}, {0x0941, 0x0948}, {0x094D, 0x094D}, {0x0951, 0x0957}, {0x0962, 0x0963},
    {0x0981, 0x0981}, {0x09BC, 0x09BC}, {0x09C1, 0x09C2}, {0x09CD, 0x09CD}, {0x09E2, 0x09E3},
    {0x0A01, 0x0A02}, {0x0A3C, 0x0A3C}, {0x0A41, 0x0A42}, {0x0A47, 0x0A48}, {0x0A4B, 0x0A4D},
    {0x0A51, 0x0A51}, {0x0A70, 0x0A71}, {0x0A75, 0x0A75}, {0x0A81, 0x0A81}, {0x0ABC, 0x0ABC},
    {0x0AC1, 0x0AC5}, {0x0AC7, 0x0AC8}, {0x0ACD, 0x0ACD}, {0x0AE2, 0x0AE3}, {0x0B01, 0x0B01},
    {0x0B3C, 0x0B3C}, {0x0B3F, 0x0B3F}, {0x0B41, 0x0B44}, {0x0B4D, 0x0B4D}, {0x0B56, 0x0B56},
    {0x0B62, 0x0B63}, {0x0B82, 0x0B82}, {0x0BC0, 0x0BC0}, {0x0BCD, 0x0BCD}, {0x0C00, 0x0C00},
    {0x0C04, 0x0C04}, {0x0C3E, 0x0C40}, {0x0C46, 0x0C48}, {0x0C4A, 0x0C4D}, {0x0C55, 0x0C56},
    {0x0C62, 0x0C63}, {0x0C81, 0x0C81}, {0x0CBC, 0x0CBC}, {0x0CBF, 0x0CBF}, {0x0CC6, 0x0CC6},
    {0x0CCC, 0x0CCD}, {0x0CE2, 0x0CE3}, {0x0D00, 0x0D01}, {0x0D3B, 0x0D3C}, {0x0D41, 0x0D42},
    {0x0D4D, 0x0D4D}, {0x0D62, 0x0D63}, {0x0DCA, 0x0DCA}, {0x0DD2, 0x0DD4}, {0x0DD6, 0x0DD6},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EBC},
    {0x0EC8, 0x0ECD}, {0x0F18, 0x0F19}, {0x0F35, 0x0F35}, {0x0F37, 0x0F37}, {0x0F39, 0x0F39},
    {0x0F71, 0x0F7E}, {0x0F80, 0x0F84}, {0x0F86, 0x0F87}, {0x0F8D, 0x0F97}, {0x0F99, 0x0FBC},
    {0x0FC6, 0x0FC6}, {0x102D, 0x1030}, {0x1032, 0x1037}, {0x1039, 0x103A}, {0x103D, 0x103E},
    {0x1058, 0x1059}, {0x105E, 0x1060}, {0x1071, 0x1074}, {0x1082, 0x1082}, {0x1085, 0x1086},
    {0x108D, 0x108D}, {0x109D, 0x109D}, {0x135D, 0x135F}, {0x1712, 0x1714}, {0x1732, 0x1734},
    {0x1752, 0x1753}, {0x1772, 0x1773}, {0x17B4, 0x17B5}, {0x17B7, 0x17BD}, {0x17C6, 0x17C6},
    {0x17C9, 0x17D3}, {0x17DD, 0x17DD}, {0x180B, 0x180F}, {0x1885, 0x1886}, {0x18A9, 0x18A9},
    {0x1920, 0x1922}, {0x1927, 0x1928}, {0x1932, 0x1932}, {0x1939, 0x193B}, {0x1A17, 0x1A18},
    {0x1A1B, 0x1A1B}, {0x1A56, 0x1A56}, {0x1A58, 0x1A5E}, {0x1A60, 0x1A60}, {0x1A62, 0x1A62},
    {0x1A65, 0x1A6C}, {0x1A73, 0x1A7C}, {0x1A7F, 0x1A7F}, {0x1AB0, 0x1ACE}, {0x1B00, 0x1B03},
    {0x1B34, 0x1B34}, {0x1B36, 0x1B3A}, {0x1B3C, 0x1B3C}, {0x1B42, 0x1B42}, {0x1B6B, 0x1B73},
    {0x1B80, 0x1B81}, {0x1BA2, 0x1BA5}, {0x1BA8, 0x1BA9}, {0x1BAB, 0x1BAD}, {0x1BE6, 0x1BE6},
    {0x1BE8, 0x1BE9}, {0x1BED, 0x1BED}, {0x1BEF, 0x1BF1}, {0x1C2C, 0x1C33}, {0x1C36, 0x1C37},
    {0x1CD0, 0x1CD2}, {0x1CD4, 0x1CE0}, {0x1CE2, 0x1CE8}, {0x1CED, 0x1CED}, {0x1CF4, 0x1CF4},
    {0x1CF8, 0x1CF9}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F},
};

// Double-width code points. U+303F inside the CJK range is narrow, so the
// range is split around it.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x2329, 0x232A},   {0x2E80, 0x303E},   {0x3040, 0xA4CF},
    {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF},
    {0x20000, 0x3FFFD},
};

// Line breaking around ideographs: what a character allows next to it.
enum class BreakGroup : uint8_t {
    other,        // no break of its own next to other characters
    ideographic,  // a break before and after (ID, EB, EM)
    closing,      // never a break before (CL, CP, NS, CJ, EX, IS, SY, BA, HY, IN, PO)
    opening,      // never a break after (OP, PR, BB)
    joining,      // never a break on either side (QU, GL, WJ, ZWJ)
};

// An inclusive code point range tagged with the break group its characters share. break_group
// finds an entry by binary search, so the entries must be sorted and disjoint.
struct BreakRange {
    uint32_t first;
    uint32_t last;
    BreakGroup group;
};

#include "core/unicode_tables.inc"

// Compile-time check behind the binary searches. Each range must have first no greater than last,
// and it must start strictly after the previous one ends, so overlapping or out-of-order entries
// stop the build.
template <std::size_t N>
constexpr bool sorted_and_disjoint(const Range (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].first > table[i].last) return false;
        if (i > 0 && table[i].first <= table[i - 1].last) return false;
    }
    return true;
}
// The entry count of the mark table is pinned, so any edit to the table must also update this
// number.
static_assert(std::size(kZeroWidthMarks) == 159);
static_assert(sorted_and_disjoint(kZeroWidthMarks));
static_assert(sorted_and_disjoint(kWide));
static_assert(sorted_and_disjoint(kExtendedPictographic));
// kBreakClasses holds BreakRange rather than Range, so the template above cannot take it and the
// same check is written out inline.
static_assert([] {
    for (std::size_t i = 0; i < std::size(kBreakClasses); ++i) {
        if (kBreakClasses[i].first > kBreakClasses[i].last) return false;
        if (i > 0 && kBreakClasses[i].first <= kBreakClasses[i - 1].last) return false;
    }
    return true;
}());

// Binary search over sorted, disjoint inclusive ranges. The bounds test answers code points
// outside the whole table without a search, and it reads table[0], so N must be at least one.
// Example with 0x3040 in kWide (13 entries): mid 6 is {0xFE10,0xFE19}, and the code point is below
// it, so high becomes 6; mid 3 is {0x3040,0xA4CF}, which holds it, so the answer is true.
template <std::size_t N>
constexpr bool in_table(const Range (&table)[N], uint32_t cp) {
    if (cp < table[0].first || cp > table[N - 1].last) return false;
    std::size_t low = 0;
    std::size_t high = N;
    while (low < high) {
        std::size_t mid = low + (high - low) / 2;
        if (cp > table[mid].last) {
            low = mid + 1;
        } else if (cp < table[mid].first) {
            high = mid;
        } else {
            return true;
        }
    }
    return false;
}

// The ASCII double and single quotes plus the curly single and double quotation marks, opening and
// closing alike.
constexpr bool is_quote(uint32_t cp) {
    return cp == 0x22 || cp == 0x27 || cp == 0x2018 || cp == 0x2019 || cp == 0x201C ||
           cp == 0x201D;
}

// Characters after which fit_prefix_url may cut a long URL-like word. The cut falls after the
// character, so it stays on the first line.
constexpr bool is_url_break(uint32_t cp) {
    return cp == '&' || cp == '/' || cp == ':' || cp == '?' || cp == '\\';
}

// The answer of fit_prefix once the character at `overflow` (starting at
// that offset) no longer fits.
std::size_t keep_quotes(int fitted, std::size_t last_start, uint32_t last_cp,
                        std::size_t overflow, uint32_t overflow_cp, std::size_t overflow_end,
                        std::size_t length) {
    // With at least two characters fitted, a quote that fitted last moves to the next line with
    // the overflow. A quote that overflows as the text's final character pulls the character
    // before it along. Example: `"ab"` with budget 3 fits `"ab` with last_start 2, and the closing
    // quote overflows at the end, so 2 is returned and `b"` moves on together. With one character
    // fitted, the plain cut stands, so the line keeps that character rather than nothing.
    if (fitted >= 2) {
        if (is_quote(last_cp)) return last_start;
        if (overflow_end == length && is_quote(overflow_cp)) return last_start;
    }
    return overflow;
}

}  // namespace

// Returns the length and code point for a well-formed sequence. For a stray continuation byte, a
// cut-short sequence, an overlong form or a value above U+10FFFF, it returns length 1 with the
// lead byte itself, so callers advance one byte and measure the next byte on its own.
Decoded decode_utf8_sequence(const char *bytes, std::size_t available) {
    // Length 0 tells next_cluster and its callers that nothing was available.
    if (available == 0) return {0, 0};
    const auto *p = reinterpret_cast<const uint8_t *>(bytes);
    const uint8_t b = p[0];
    if (b < 0x80) return {1, b};
    // The bounds test comes first, so a sequence truncated by `available` fails here instead of
    // reading past the end.
    auto cont = [&](std::size_t i) { return i < available && (p[i] & 0xC0) == 0x80; };
    if ((b & 0xE0) == 0xC0) {
        if (cont(1)) {
            uint32_t v = (static_cast<uint32_t>(b & 0x1F) << 6) | (p[1] & 0x3F);
            // Smaller values are overlong forms. Example: C1 81 gives (0x01<<6)|0x01 = 0x41, which
            // is rejected and falls through to the one-byte result.
            if (v >= 0x80) return {2, v};
        }
    } else if ((b & 0xF0) == 0xE0) {
        if (cont(1) && cont(2)) {
            uint32_t v = (static_cast<uint32_t>(b & 0x0F) << 12) |
                         (static_cast<uint32_t>(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            if (v >= 0x800) return {3, v};
        }
    } else if ((b & 0xF8) == 0xF0) {
        if (cont(1) && cont(2) && cont(3)) {
            uint32_t v = (static_cast<uint32_t>(b & 0x07) << 18) |
                         (static_cast<uint32_t>(p[1] & 0x3F) << 12) |
                         (static_cast<uint32_t>(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            if (v >= 0x10000 && v <= 0x10FFFF) return {4, v};
        }
    }
    return {1, b};
}

bool is_zero_width_mark(uint32_t codepoint) { return in_table(kZeroWidthMarks, codepoint); }

bool is_extended_pictographic(uint32_t codepoint) {
    // Everything below U+00A9, ASCII included, is answered without a table search.
    return codepoint >= 0xA9 && in_table(kExtendedPictographic, codepoint);
}

namespace {

constexpr uint32_t kZeroWidthJoiner = 0x200D;
constexpr uint32_t kEmojiPresentation = 0xFE0F;  // VS16

constexpr bool is_skin_tone(uint32_t cp) { return cp >= 0x1F3FB && cp <= 0x1F3FF; }

}  // namespace

// Starts with one decoded code point and its own width. Only a pictograph start grows the cluster:
// it absorbs VS16, skin tones, zero-width marks, and a ZWJ that is followed by another pictograph.
// Any VS16, skin tone or join sets the width to 2, so a narrow pictograph followed by VS16
// measures two columns.
Cluster next_cluster(const char *bytes, std::size_t available) {
    const Decoded first = decode_utf8(bytes, available);
    Cluster cluster{first.length, codepoint_width(first.codepoint), first.codepoint};
    if (first.length == 0 || !is_extended_pictographic(first.codepoint)) return cluster;
    // The pictograph takes what belongs to its glyph.
    while (cluster.length < available) {
        const Decoded next = decode_utf8(bytes + cluster.length, available - cluster.length);
        if (next.codepoint == kEmojiPresentation || is_skin_tone(next.codepoint)) {
            cluster.width = 2;
        } else if (next.codepoint == kZeroWidthJoiner) {
            const std::size_t after = cluster.length + next.length;
            const Decoded joined = decode_utf8(bytes + after, available - after);
            // A ZWJ that is not followed by a pictograph ends the cluster before the ZWJ, which
            // the caller then measures on its own.
            if (joined.length == 0 || !is_extended_pictographic(joined.codepoint)) break;
            cluster.length = after + joined.length;
            cluster.width = 2;
            // Both the ZWJ and the joined pictograph are already counted, so the length update
            // below is skipped.
            continue;
        } else if (!is_zero_width_mark(next.codepoint)) {
            break;
        }
        cluster.length += next.length;
    }
    return cluster;
}

namespace {

// The same search as in_table, but it returns the entry's group. A code point that lies in no
// range is `other`.
BreakGroup break_group(uint32_t cp) {
    std::size_t low = 0;
    std::size_t high = std::size(kBreakClasses);
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (cp > kBreakClasses[mid].last) {
            low = mid + 1;
        } else if (cp < kBreakClasses[mid].first) {
            high = mid;
        } else {
            return kBreakClasses[mid].group;
        }
    }
    return BreakGroup::other;
}

// A break needs an ideographic character on at least one side. A closing or joining character
// after the gap vetoes it, as does an opening or joining character before it. Examples:
// ideographic then other breaks; ideographic then closing does not; opening then ideographic does
// not.
constexpr bool break_between(BreakGroup before, BreakGroup after) {
    if (before != BreakGroup::ideographic && after != BreakGroup::ideographic) return false;
    return after != BreakGroup::closing && after != BreakGroup::joining &&
           before != BreakGroup::opening && before != BreakGroup::joining;
}

}  // namespace

// The cluster at `from` is never a break point itself, so the search starts after it. The max with
// 1 makes sure `at` advances at least one byte.
std::size_t next_break(const char *bytes, std::size_t length, std::size_t from) {
    if (from >= length) return length;
    const Cluster first = next_cluster(bytes + from, length - from);
    BreakGroup before = break_group(first.codepoint);
    std::size_t at = from + std::max<std::size_t>(first.length, 1);
    while (at < length) {
        const Cluster c = next_cluster(bytes + at, length - at);
        // A mark of zero width belongs to the character before it.
        if (c.width > 0 || c.codepoint < 0x20) {
            const BreakGroup group = break_group(c.codepoint);
            if (break_between(before, group)) return at;
            before = group;
        }
        at += c.length;
    }
    return length;
}

// Returns a column count, 2 for a code point in kWide and 1 otherwise, not a flag.
int is_wide(uint32_t codepoint) { return in_table(kWide, codepoint) ? 2 : 1; }

// Marks are tested before the wide ranges, so a mark gets width 0 whatever else it matches.
int wide_codepoint_width(uint32_t codepoint) {
    if (is_zero_width_mark(codepoint)) return 0;
    return is_wide(codepoint);
}

// A run of plain ASCII is added in one step by its byte count; everything else is measured cluster
// by cluster. The sums go through add_width rather than plain addition.
int text_width(const char *bytes, std::size_t length) {
    int width = 0;
    std::size_t i = 0;
    while (i < length) {
        // Plain ASCII takes a column a byte.
        const std::size_t plain = chars::printable_ascii_run(bytes + i, length - i);
        if (plain > 0) {
            width = add_width(width, plain);
            i += plain;
            continue;
        }
        const Cluster c = next_cluster(bytes + i, length - i);
        width = add_width(width, static_cast<uint64_t>(c.width));
        i += c.length;
    }
    return width;
}

// Returns as soon as the running total passes the budget, so only a prefix is measured. A negative
// budget fails even for empty text. A budget of 0 accepts text whose clusters are all zero-width.
bool fits_width(const char *bytes, std::size_t length, int budget) {
    if (budget < 0) return false;
    int width = 0;
    std::size_t i = 0;
    while (i < length) {
        const Cluster c = next_cluster(bytes + i, length - i);
        width += c.width;
        if (width > budget) return false;
        i += c.length;
    }
    return true;
}

// Whitespace is tested on the raw byte before decoding. This works because these ASCII bytes never
// occur inside a multibyte UTF-8 sequence. Text that starts with whitespace gives 0.
int leading_word_width(const char *bytes, std::size_t length) {
    int width = 0;
    std::size_t i = 0;
    while (i < length) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (b == ' ' || b == '\t' || b == '\n' || b == '\r') break;
        const Cluster c = next_cluster(bytes + i, length - i);
        width = add_width(width, static_cast<uint64_t>(c.width));
        i += c.length;
    }
    return width;
}

namespace {

// Walks the characters while they fit `budget` columns. With `url_breaks`,
// the offset after the last fitting URL break character is preferred to the
// plain cut.
std::size_t fit_walk(const char *bytes, std::size_t length, int budget, bool url_breaks) {
    int width = 0;
    // The number of clusters accepted so far. keep_quotes needs at least two before it moves a
    // quote.
    int fitted = 0;
    std::size_t last_start = 0;
    uint32_t last_cp = 0;
    // 0 means no URL break was seen yet. A real break is always after at least one character, so
    // it is never 0.
    std::size_t break_after = 0;
    std::size_t i = 0;
    while (i < length) {
        const Cluster d = next_cluster(bytes + i, length - i);
        const int w = d.width;
        // Zero-width clusters always fit, even when the budget is used up, so marks stay with
        // their base. Example: "abcd" with budget 3 fits a, b and c; d overflows at offset 3, and
        // with no quotes 3 is returned.
        if (w > 0 && width + w > budget) {
            // A URL break that fitted takes precedence over the quote rule.
            if (break_after > 0) return break_after;
            // Nothing fits, for example a wide character against a budget of 1.
            if (fitted == 0) return 0;
            return keep_quotes(fitted, last_start, last_cp, i, d.codepoint, i + d.length, length);
        }
        width += w;
        ++fitted;
        last_start = i;
        last_cp = d.codepoint;
        i += d.length;
        if (url_breaks && is_url_break(d.codepoint)) break_after = i;
    }
    // With `url_breaks`, a break that was seen is returned even when the whole text fits.
    return break_after > 0 ? break_after : length;
}

}  // namespace

// The plain cut with the quote rule; URL break characters are not preferred.
std::size_t fit_prefix(const char *bytes, std::size_t length, int budget) {
    return fit_walk(bytes, length, budget, false);
}

std::size_t fit_prefix_url(const char *bytes, std::size_t length, int budget) {
    if (budget <= 0) return 0;
    // A "://" whose colon ends beyond the budget is ignored, so the search
    // stops there: a long word costs no more per line than the line holds.
    const std::size_t search_end = std::min(length, static_cast<std::size_t>(budget) + 2);
    // `i + 2 < search_end <= length`, so all three reads stay in bounds.
    for (std::size_t i = 0; i + 2 < search_end; ++i) {
        if (bytes[i] == ':' && bytes[i + 1] == '/' && bytes[i + 2] == '/') return i + 1;
    }
    return fit_walk(bytes, length, budget, true);
}

}  // namespace tavlo
