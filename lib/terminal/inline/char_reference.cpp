// Character references ("&amp;" and friends) and the non-breaking space.
#include <cstring>
#include <string_view>

#include "terminal/inline/inline_internal.h"
#include "terminal/render_state.h"
#include "terminal/word_wrap.h"

namespace tavlo::inl {
namespace {

// U+00A0 as UTF-8: a non-breaking space for a reader of the captured output.
constexpr char kNoBreakSpace[] = "\xC2\xA0";

// Writes the reference back as it stood: "&", the gathered name, and ";" only when with_semicolon.
// The state returns to plain before anything is put, and the name is emptied so the next reference
// starts fresh.
Result write_unknown(RenderState &state, bool with_semicolon) {
    ByteBuffer &name = state.construct.entity_name;
    state.scan_state = ScanState::plain;
    TAVLO_TRY(put_inline_char(state, '&'));
    TAVLO_TRY(put_inline_bytes(state, name.data, name.length));
    name.length = 0;
    if (with_semicolon) return put_inline_char(state, ';');
    return Result::ok;
}

// In digit_joiner mode nothing is written yet, because resolve_nbsp decides once the next byte is
// known. In every other mode a space is gathered into the word.
Result non_breaking_space(RenderState &state) {
    if (state.settings.nbsp_mode == NbspMode::digit_joiner) {
        // Waits: a digit right after it keeps the two digit groups joined.
        state.lookahead.nbsp_pending = true;
        // For "1&nbsp;000", the "1" before and the "0" after make resolve_nbsp join the two groups
        // with U+00A0.
        state.lookahead.nbsp_after_digit = is_digit(state.line.last_byte);
        return Result::ok;
    }
    // A space inside the word: visible, never a break point.
    return gather_byte(state, ' ');
}

}  // namespace

// Takes one byte after "&". A blank, tab, line feed or a name already kEntityNameMax long ends the
// reference unrecognised: it is written literally, followed by that byte. Any other byte gathers
// until ";", and then the name is matched.
Result char_ref_byte(RenderState &state, uint8_t c) {
    ByteBuffer &name = state.construct.entity_name;
    if (c == ' ' || c == '\t' || c == '\n' || name.length >= kEntityNameMax) {
        TAVLO_TRY(write_unknown(state, false));
        return put_inline_char(state, c);
    }
    if (c != ';') return append_byte(state, name, c);
    // With nothing gathered, as for "&;", the empty name matches nothing and is written back as
    // "&;".
    const std::string_view ref(name.data == nullptr ? "" : name.data, name.length);
    char decoded = 0;
    if (ref == "amp") {
        decoded = '&';
    } else if (ref == "lt") {
        decoded = '<';
    } else if (ref == "gt") {
        decoded = '>';
    } else if (ref == "quot") {
        decoded = '"';
    } else if (ref == "nbsp" || ref == "#160" || ref == "#xA0" || ref == "#xa0") {
        // The name is cleared and the state set to plain here, because non_breaking_space returns
        // without reaching the common cleanup below.
        name.length = 0;
        state.scan_state = ScanState::plain;
        return non_breaking_space(state);
    } else {
        return write_unknown(state, true);
    }
    name.length = 0;
    state.scan_state = ScanState::plain;
    return put_inline_char(state, static_cast<uint8_t>(decoded));
}

// An unfinished reference left at the end of the text is written literally, with no ";".
Result finish_char_ref(RenderState &state) {
    return write_unknown(state, false);
}

Result resolve_nbsp(RenderState &state, int next) {
    if (!state.lookahead.nbsp_pending) return Result::ok;
    // `next` is the byte after the waiting space. A negative value never counts as a digit, so it
    // gives an ordinary space.
    const bool joined = state.lookahead.nbsp_after_digit && next >= 0 && is_digit(static_cast<uint8_t>(next));
    state.lookahead.nbsp_pending = false;
    state.lookahead.nbsp_after_digit = false;
    if (joined) return gather_bytes(state, kNoBreakSpace, std::strlen(kNoBreakSpace));
    return put_inline_char(state, ' ');
}

}  // namespace tavlo::inl
