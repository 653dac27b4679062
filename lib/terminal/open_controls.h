// What terminal output leaves open at its current end: a style set with SGR
// and not reset, a hyperlink opened with OSC 8 and not closed. It is
// followed from the bytes the sink took (every escape sequence in them is
// the renderer's own: document text never carries one), so an output that
// ends early can be closed exactly.
#pragma once

#include <cstddef>

namespace tavlo {

struct OpenControls {
    bool style = false;
    bool link = false;
};

// Follows the escape sequences of one piece written to the sink. A
// sequence cut at the end of the piece counts as a style left open.
void follow_controls(OpenControls &open, const char *bytes, std::size_t length);

// Room for what closes everything: "\x1b]8;;\x1b\\" then "\x1b[0m".
inline constexpr std::size_t kClosingControlsSize = 11;

// Writes into `out` what closes the open hyperlink and then resets the
// style (nothing for what is not open); returns its length.
std::size_t closing_controls(const OpenControls &open, char (&out)[kClosingControlsSize]);

}  // namespace tavlo
