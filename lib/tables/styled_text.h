// Walking terminal text that carries escape sequences: CSI sequences
// (ESC "[" up to a final byte 0x40..0x7E) and OSC sequences (ESC "]" up to
// BEL or ESC "\") take no columns; every other character is measured by its
// display width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavlo {

enum class UnitKind : uint8_t { escape, space, tab, line_feed, character };

struct TextUnit {
    UnitKind kind;
    std::size_t length;  // bytes
    int width;           // columns (0 for escapes and line feeds)
    uint32_t codepoint;  // characters only
};

// The unit that starts at `at` (which must be inside `text`).
TextUnit text_unit(std::string_view text, std::size_t at);

// An SGR sequence ("\e[...m") and whether it resets every attribute.
bool is_sgr(std::string_view sequence);
bool is_sgr_reset(std::string_view sequence);
// An OSC 8 hyperlink sequence; `opens` tells an opening (non-empty target)
// from a closing one.
bool is_hyperlink(std::string_view sequence, bool &opens);

}  // namespace tavlo
