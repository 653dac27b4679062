// The inline formatter: a byte-driven scanner over TOKEN_TEXT / TOKEN_SPACE
// bytes that turns running text into styled words for the word layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/result.h"
#include "tavlo.h"

struct RenderState;

namespace tavlo {

// A byte that a backslash before it turns into literal text.
constexpr bool is_escapable(uint8_t c) {
    return std::string_view("!#()*+-.<>[\\]_`{|}&").find(static_cast<char>(c)) != std::string_view::npos;
}

// Each fails on a failed write or a recorded failure.
// Bytes of TOKEN_TEXT and TOKEN_SPACE tokens, in order.
Result inline_feed(RenderState &state, const char *bytes, std::size_t length);
// Writes any construct still held (link, emphasis run, code span, entity) as
// literal text.
Result finish_inline(RenderState &state);
// Deferred output (a link destination or a held character), written before
// any token other than text, space and code text.
Result inline_flush_deferred(RenderState &state);
// A line of running text ended softly: settles what waited only for the byte
// after the line and writes the gathered word, unless a construct is still
// open. The soft break's blank is still owed by the next line's text.
Result inline_line_ended(RenderState &state);
// An emphasis delimiter run is pending (its meaning depends on what follows).
bool inline_emphasis_pending(const RenderState &state);
// Releases a pending emphasis run's delimiters and treats the break as a space.
Result inline_release_emphasis_as_space(RenderState &state);

// Keeps a link reference definition (made safe text first) for the
// reference links after it; the first definition of a label wins.
Result inline_define_link(RenderState &state, std::string_view label, std::string_view destination);

}  // namespace tavlo
