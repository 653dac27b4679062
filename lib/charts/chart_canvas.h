// What a chart is drawn on: lines of the output in its block context. The
// charts compute their data and layout and put the pieces of each line here;
// the terminal renderer provides the canvas, with its line prefix, widths and
// memory.
#pragma once

#include <string_view>

#include "core/emitter.h"

namespace tavlo {

struct Theme;

class ChartCanvas {
public:
    // Where a line starts once the canvas has put the block context's prefix.
    struct LineStart {
        int prefix_width;  // the prefix, the margin not counted
        int column;        // the next column, the margin counted
    };

    virtual Emitter &emitter() = 0;
    virtual const Theme *theme() const = 0;
    // Styles are left out.
    virtual bool plain() const = 0;
    // Charts are centred in the room they have.
    virtual bool centred() const = 0;
    // The columns a chart may use (0: no wrapping), at most kChartWidthMax.
    virtual int available_width() const = 0;
    // The column no line may pass (<= 0: none).
    virtual int wrap_limit() const = 0;

    // After a failure the line's pieces are dropped.
    // Starts a line with the prefix of the block context.
    virtual Result begin_line(LineStart &start) = 0;
    virtual Result text(std::string_view bytes) = 0;
    virtual Result spaces(int count) = 0;
    // Ends the current style.
    virtual Result reset_style() = 0;
    // Ends the line with "\n" and writes it as one piece; a line that
    // `failed` is dropped instead.
    virtual Result end_line(bool failed) = 0;

protected:
    ~ChartCanvas() = default;
};

}  // namespace tavlo
