#include "terminal/open_controls.h"

#include <cstring>
#include <string_view>

#include "core/char_class.h"

namespace tavlo {
namespace {

constexpr char kEscape = '\x1b';
constexpr char kBell = '\x07';
constexpr std::string_view kLinkClose = "\x1b]8;;\x1b\\";
constexpr std::string_view kStyleReset = "\x1b[0m";
static_assert(kLinkClose.size() + kStyleReset.size() == kClosingControlsSize);

// What one escape sequence does to what is left open. Unknown: it leaves
// that control as it was.
struct SequenceEffect {
    enum class Open : unsigned char { unknown, no, yes };
    Open style = Open::unknown;
    Open link = Open::unknown;
};

SequenceEffect::Open open_if(bool open) { return open ? SequenceEffect::Open::yes : SequenceEffect::Open::no; }

// The effect of the sequence whose escape byte is at `at`; `end` is the end
// of the piece. A sequence cut by the end counts as a style left open. Only
// SGR (CSI ... "m") and OSC 8 (hyperlinks: "8;parameters;target", an empty
// target closes) matter; the "\\" of a string terminator, like any other
// escape, changes nothing.
SequenceEffect effect_of(const char *at, const char *end) {
    SequenceEffect effect;
    if (++at == end) {
        effect.style = SequenceEffect::Open::yes;
        return effect;
    }
    const char kind = *at++;
    if (kind == '[') {
        const char *final = at;
        while (final < end && !(*final >= '@' && *final <= '~')) ++final;
        if (final == end) {
            effect.style = SequenceEffect::Open::yes;
        } else if (*final == 'm') {
            const std::ptrdiff_t parameters = final - at;
            effect.style = open_if(!(parameters == 0 || (parameters == 1 && *at == '0')));
        }
    } else if (kind == ']') {
        const char *stop = at;
        while (stop < end && *stop != kEscape && *stop != kBell) ++stop;
        const std::string_view text(at, static_cast<std::size_t>(stop - at));
        if (text.starts_with("8;")) {
            const std::size_t target = text.find(';', 2);
            effect.link = open_if(target != std::string_view::npos && target + 1 < text.size());
        }
        if (stop == end) effect.style = SequenceEffect::Open::yes;
    }
    return effect;
}

// The last escape byte before `end`, or nullptr; text is passed over
// eight bytes at a time.
const char *last_escape(const char *bytes, const char *end) {
    while (end - bytes >= 8 && chars::eight_without<kEscape>(end - 8)) end -= 8;
    while (end > bytes) {
        if (*--end == kEscape) return end;
    }
    return nullptr;
}

// Whether the escape byte at `at` ends the string of an OSC sequence that
// starts at `before`, the escape byte before it: it is then that
// sequence's terminator, not a sequence of its own.
bool ends_osc_string(const char *before, const char *at) {
    if (before == nullptr || at - before < 2 || before[1] != ']') return false;
    const auto text = static_cast<std::size_t>(at - before - 2);
    return text == 0 || std::memchr(before + 2, kBell, text) == nullptr;
}

// The escape byte of the last OSC 8 sequence in the piece, or nullptr. The
// piece is searched for the "]" of the introducer, which text rarely holds.
const char *last_hyperlink(const char *bytes, const char *end) {
    const char *last = nullptr;
    for (const char *at = bytes; at < end;) {
        const auto *bracket = static_cast<const char *>(std::memchr(at, ']', static_cast<std::size_t>(end - at)));
        if (bracket == nullptr) break;
        if (bracket > bytes && bracket[-1] == kEscape && end - bracket > 2 && bracket[1] == '8' && bracket[2] == ';') {
            last = bracket - 1;
        }
        at = bracket + 1;
    }
    return last;
}

}  // namespace

// Only the last sequence that sets each control decides what it is left
// as: the style is read back from the piece's end, usually one sequence
// deep however long the piece is, and the hyperlink from its last OSC 8.
void follow_controls(OpenControls &open, const char *bytes, std::size_t length) {
    if (length == 0) return;
    const char *end = bytes + length;
    for (const char *at = last_escape(bytes, end); at != nullptr;) {
        const char *before = last_escape(bytes, at);
        const SequenceEffect effect = ends_osc_string(before, at) ? SequenceEffect{} : effect_of(at, end);
        if (effect.style != SequenceEffect::Open::unknown) {
            open.style = effect.style == SequenceEffect::Open::yes;
            break;
        }
        at = before;
    }
    if (const char *link = last_hyperlink(bytes, end); link != nullptr) {
        const SequenceEffect effect = effect_of(link, end);
        if (effect.link != SequenceEffect::Open::unknown) open.link = effect.link == SequenceEffect::Open::yes;
    }
}

std::size_t closing_controls(const OpenControls &open, char (&out)[kClosingControlsSize]) {
    std::size_t length = 0;
    if (open.link) {
        std::memcpy(out, kLinkClose.data(), kLinkClose.size());
        length += kLinkClose.size();
    }
    if (open.style) {
        std::memcpy(out + length, kStyleReset.data(), kStyleReset.size());
        length += kStyleReset.size();
    }
    return length;
}

}  // namespace tavlo
