/*
 * Checks program output meant for a terminal. Walk splits the output into visible text and the
 * escape sequences allowed in it: SGR colour codes, and OSC 8 hyperlinks ended by ESC backslash.
 * It records only the first bad sequence and stops there. terminal_output_fault then scans the
 * visible text for control bytes and malformed UTF-8, returning a message with an offset, or ""
 * when none is found.
 */
#include "output_safety.h"

#include <cstdint>
#include <cstdio>

namespace tavlo::test {
namespace {

constexpr char kEsc = '\x1b';

std::string at(std::size_t offset, const char *what) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "offset %zu: %s", offset, what);
    return buffer;
}

// `visible` collects every non-ESC byte. After a fault it holds only the text before the bad
// sequence.
struct Walk {
    std::string_view out;
    std::string visible;
    std::string fault;

    // Length of the own sequence at `i` (which holds ESC), or 0 with `fault`.
    std::size_t own_sequence(std::size_t i) {
        // The comma expression stores the message and returns 0 in one statement, as in each check
        // below.
        if (i + 1 >= out.size()) return fault = at(i, "escape sequence cut at the end"), 0;
        if (out[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';')) ++j;
            if (j == out.size()) return fault = at(i, "SGR cut at the end"), 0;
            if (out[j] != 'm') return fault = at(i, "CSI that is not SGR"), 0;
            return j + 1 - i;
        }
        // Only hyperlinks with empty parameters pass. The target runs to the next ESC and may hold
        // no space or control byte.
        if (out.substr(i + 1, 4) != "]8;;") return fault = at(i, "escape sequence of another kind"), 0;
        std::size_t j = i + 5;
        while (j < out.size() && out[j] != kEsc) {
            const auto b = static_cast<uint8_t>(out[j]);
            if (b < 0x21 || b > 0x7E) return fault = at(j, "hyperlink target byte not printable ASCII"), 0;
            ++j;
        }
        if (j + 1 >= out.size()) return fault = at(i, "hyperlink cut at the end"), 0;
        if (out[j + 1] != '\\') return fault = at(j, "hyperlink not ended by ST"), 0;
        return j + 2 - i;
    }

    void split() {
        std::size_t i = 0;
        while (i < out.size() && fault.empty()) {
            if (out[i] != kEsc) {
                visible += out[i++];
                continue;
            }
            const std::size_t n = own_sequence(i);
            if (n == 0) return;
            i += n;
        }
    }
};

// Length of the well-formed UTF-8 character at `i`, or 0.
std::size_t well_formed(std::string_view s, std::size_t i) {
    const auto b = static_cast<uint8_t>(s[i]);
    std::size_t n = 0;
    uint32_t code = 0;
    uint32_t least = 0;
    if (b < 0x80) return 1;
    // `least` is the smallest code each length may carry, so overlong forms fail. C0 80 decodes to
    // 0, which is below 0x80, and gives 0.
    if ((b & 0xE0) == 0xC0) n = 2, code = b & 0x1F, least = 0x80;
    else if ((b & 0xF0) == 0xE0) n = 3, code = b & 0x0F, least = 0x800;
    else if ((b & 0xF8) == 0xF0) n = 4, code = b & 0x07, least = 0x10000;
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<uint8_t>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        code = (code << 6) | (c & 0x3F);
    }
    // Surrogates and values above U+10FFFF are not characters, even when well-formed in shape.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string strip_own_sequences(std::string_view output) {
    Walk walk{output, {}, {}};
    walk.split();
    return walk.visible;
}

std::string terminal_output_fault(std::string_view output) {
    Walk walk{output, {}, {}};
    walk.split();
    if (!walk.fault.empty()) return walk.fault;
    const std::string_view text = walk.visible;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<uint8_t>(text[i]);
        if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F) {
            // Offsets from here on count within the visible text, not the raw output.
            return at(i, "control in the visible text");
        }
        const std::size_t n = well_formed(text, i);
        if (n == 0) return at(i, "malformed UTF-8 in the visible text");
        // U+0080 to U+009F are C1 controls, encoded as C2 80 to C2 9F.
        if (n == 2 && b == 0xC2 && static_cast<uint8_t>(text[i + 1]) < 0xA0) {
            return at(i, "C1 control in the visible text");
        }
        i += n;
    }
    return "";
}

}  // namespace tavlo::test
