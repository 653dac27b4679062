// Wrapping a rendered cell to its column width, one line at a time. Lines
// break at spaces (the spaces at the break are dropped); a word wider than
// the column is cut between characters. Styles and hyperlinks are closed at
// the end of every line and opened again at the start of the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/result.h"

namespace tavlo {

constexpr std::size_t kCarriedStyles = 16;

struct Piece {
    std::size_t offset;
    std::size_t length;
};

// The escape sequences in force at a point of the text: SGR sequences since
// the last reset (the oldest are dropped beyond kCarriedStyles) and an open
// OSC 8 hyperlink.
struct StyleCarry {
    Piece styles[kCarriedStyles];
    std::size_t style_count;
    Piece link;
    bool link_open;
};

struct CellLine {
    std::size_t begin;
    std::size_t end;
    std::size_t next;  // where the following line starts
    uint64_t width;
};

struct CellCursor {
    std::string_view text;
    std::size_t position;
    StyleCarry carry;  // in force at `position`
};

void cursor_start(CellCursor &cursor, std::string_view text);
// Whether any visible text is left.
bool cursor_has_more(const CellCursor &cursor);
// The extent of the next line for a column of `width`.
CellLine next_line(const CellCursor &cursor, uint64_t width);

// Receives the bytes of a cell line.
struct LineBytes {
    void *user;
    Result (*append)(void *user, std::string_view bytes);
};

// Writes the line: re-opened hyperlink and styles, its bytes, then the
// closing of a hyperlink and styles still open; moves the cursor on.
Result write_line(CellCursor &cursor, const CellLine &line, const LineBytes &out);

}  // namespace tavlo
