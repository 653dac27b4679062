// The block-quote context of the terminal renderer: how deep the quote is,
// where its markers start, and what the current quote line still owes.
// How wide the markers are drawn depends on the output width and lives with
// the line output (quote_prefix_width).
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/saturating.h"

namespace tavlo {

// A quoted paragraph inside a list item.
enum class ListQuoteState : uint8_t {
    none,
    ended_in_item,  // a quoted paragraph ended inside an item
    goes_on,        // ... and the quote goes on after it
};

// What a quote token settled before it (see QuoteContext::settled): the
// document text and the deferred inline output (`text`), and also the code
// line, the inline text and the gathered word (`all`).
enum class QuoteSettled : uint8_t { nothing, text, all };

struct QuoteContext {
    bool in_quote;                   // inside a quote's content
    bool quote_continues;            // the quote goes on on the next line
    int32_t quote_depth;             // open quote levels
    bool quote_text_on;              // quote_text style written on this line; reset owed
    int32_t quote_indent;            // column of the first marker; written before the markers
    bool quote_closed_open_line;     // a level closed while its last line still has text
    bool quote_prefix_written;       // a quote-start line has just been written
    ListQuoteState list_quote_state;
    int32_t blank_quote_indent;      // indent of an owed line holding only a marker
    // Quote levels opened on this line after its prefix became compressed
    // were not drawn: the prefix is drawn anew before the line's first text.
    bool quote_redraw_owed;
    // Levels opened at the start of this line whose markers wait for the
    // line's first other token: only then is the line's depth known, and
    // with it whether the prefix is drawn one marker per level or compressed.
    int32_t held_levels;
    int32_t closed_levels;  // levels closed since quote_closed_open_line was set
    int32_t rejoin_levels;  // levels a joining line has still to open again
    // What the last quote token left settled, with nothing given to the
    // renderer since: the next quote token has none of it to do again.
    QuoteSettled settled;

    // The line is inside a quote.
    bool active() const { return in_quote || quote_continues || quote_depth >= 1; }
    // Marker levels on a continuation line: one per level, or one when the
    // quote goes on after its last level closed.
    int marker_levels() const { return quote_depth >= 1 ? quote_depth : (quote_continues ? 1 : 0); }
    // Marker levels on a line that starts a quote line: at least one.
    int start_levels() const { return std::max(quote_depth, 1); }
    // A quoted paragraph goes on inside the quote.
    void resume() {
        in_quote = true;
        quote_continues = true;
    }
    // The quote line that was left open is done with.
    void close_open_line() {
        quote_closed_open_line = false;
        quote_continues = false;
    }
    // One more level opens.
    void enter_level() {
        saturating_increment(quote_depth);
        resume();
    }
    // One more level opens on a line whose prefix is compressed: it is
    // drawn with the line's first text.
    void enter_level_undrawn() {
        saturating_increment(quote_depth);
        quote_continues = true;
        quote_redraw_owed = true;
    }
    // A level closes while its last line still has text.
    void close_level_on_open_line() {
        if (!quote_closed_open_line) closed_levels = 0;
        quote_closed_open_line = true;
        saturating_increment(closed_levels);
    }
    // The next source line joins the paragraph of the line left open: it
    // opens the levels that line closed, the first one here and the others
    // with the quote starts that follow.
    void rejoin_first_level() {
        rejoin_levels = closed_levels - 1;
        closed_levels = 0;
        saturating_increment(quote_depth);
        in_quote = true;
    }
    bool rejoin_next_level() {
        if (rejoin_levels <= 0) return false;
        rejoin_levels -= 1;
        saturating_increment(quote_depth);
        return true;
    }
    // One level closes.
    void leave_level() {
        if (quote_depth > 0) quote_depth -= 1;
        in_quote = quote_depth > 0;
    }
};

}  // namespace tavlo
