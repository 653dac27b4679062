// Units of styled terminal text.
#include "tables/styled_text.h"

#include "core/display_width.h"

namespace tavlo {
namespace {

constexpr char kEscape = '\x1b';
constexpr char kBell = '\x07';

// Counts from the ESC through the first byte in 0x40..0x7E after the "[". An unterminated sequence
// runs to the end of the text. For example, ESC "[" "1" "m" gives 4.
std::size_t csi_length(std::string_view text, std::size_t at) {
    std::size_t i = at + 2;
    while (i < text.size()) {
        const auto byte = static_cast<uint8_t>(text[i]);
        ++i;
        if (byte >= 0x40 && byte <= 0x7E) break;
    }
    return i - at;
}

// Ends after a BEL or after ESC "\\". An unterminated sequence runs to the end of the text.
std::size_t osc_length(std::string_view text, std::size_t at) {
    std::size_t i = at + 2;
    while (i < text.size()) {
        if (text[i] == kBell) return i + 1 - at;
        if (text[i] == kEscape && i + 1 < text.size() && text[i + 1] == '\\') return i + 2 - at;
        ++i;
    }
    return i - at;
}

std::size_t escape_length(std::string_view text, std::size_t at) {
    // An ESC as the last byte is one byte long. An ESC not followed by "[" or "]" covers that ESC
    // and one byte.
    if (at + 1 >= text.size()) return 1;
    if (text[at + 1] == '[') return csi_length(text, at);
    if (text[at + 1] == ']') return osc_length(text, at);
    return 2;
}

}  // namespace

TextUnit text_unit(std::string_view text, std::size_t at) {
    switch (text[at]) {
    case kEscape:
        return {UnitKind::escape, escape_length(text, at), 0, 0};
    case ' ':
        return {UnitKind::space, 1, 1, ' '};
    case '\t':
        return {UnitKind::tab, 1, 1, '\t'};
    case '\n':
        return {UnitKind::line_feed, 1, 0, '\n'};
    default:
        break;
    }
    // Every other byte starts a cluster, which next_cluster measures as a whole.
    const Cluster cluster = next_cluster(text.data() + at, text.size() - at);
    return {UnitKind::character, cluster.length, cluster.width, cluster.codepoint};
}

bool is_sgr(std::string_view sequence) {
    return sequence.size() >= 3 && sequence[0] == kEscape && sequence[1] == '[' &&
           sequence.back() == 'm';
}

bool is_sgr_reset(std::string_view sequence) {
    return sequence == "\x1b[0m" || sequence == "\x1b[m";
}

bool is_hyperlink(std::string_view sequence, bool &opens) {
    if (!sequence.starts_with("\x1b]8;")) return false;
    // The parameter field after "8;" runs up to ";", and the target follows it. The target is
    // checked only after its terminator is removed.
    std::string_view rest = sequence.substr(4);
    const std::size_t separator = rest.find(';');
    if (separator == std::string_view::npos) return false;
    rest.remove_prefix(separator + 1);
    if (rest.ends_with("\x1b\\")) {
        rest.remove_suffix(2);
    } else if (rest.ends_with(kBell)) {
        rest.remove_suffix(1);
    }
    opens = !rest.empty();
    return true;
}

}  // namespace tavlo
