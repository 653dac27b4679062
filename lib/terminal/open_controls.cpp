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

// Where the next escape byte is, or `end`. Most pieces that hold one are
// short and start with it; the text between sequences is passed over eight
// bytes at a time.
const char *next_escape(const char *from, const char *end) {
    constexpr std::ptrdiff_t kLong = 32;
    if (end - from > kLong) {
        const void *found = std::memchr(from, kEscape, static_cast<std::size_t>(end - from));
        return found != nullptr ? static_cast<const char *>(found) : end;
    }
    while (end - from >= 8 && chars::eight_without<kEscape>(from)) from += 8;
    while (from < end && *from != kEscape) ++from;
    return from;
}

// A CSI sequence from its parameters on; returns where it ends.
const char *follow_csi(OpenControls &open, const char *from, const char *end) {
    const char *final = from;
    while (final < end && !(*final >= '@' && *final <= '~')) ++final;
    if (final == end) {
        open.style = true;
        return end;
    }
    if (*final == 'm') {
        const std::ptrdiff_t parameters = final - from;
        open.style = !(parameters == 0 || (parameters == 1 && *from == '0'));
    }
    return final + 1;
}

// An OSC sequence from its text on; returns where it ends. Only OSC 8
// (hyperlinks: "8;parameters;target") matters: an empty target closes.
const char *follow_osc(OpenControls &open, const char *from, const char *end) {
    const char *stop = from;
    while (stop < end && *stop != kEscape && *stop != kBell) ++stop;
    const std::string_view text(from, static_cast<std::size_t>(stop - from));
    if (text.starts_with("8;")) {
        const std::size_t target = text.find(';', 2);
        open.link = target != std::string_view::npos && target + 1 < text.size();
    }
    if (stop == end) {
        open.style = true;
        return end;
    }
    if (*stop == kBell) return stop + 1;
    return end - stop >= 2 ? stop + 2 : end;  // ESC "\"
}

}  // namespace

void follow_controls(OpenControls &open, const char *bytes, std::size_t length) {
    const char *end = bytes + length;
    for (const char *at = next_escape(bytes, end); at < end; at = next_escape(at, end)) {
        if (++at == end) {
            open.style = true;
            return;
        }
        const char kind = *at++;
        if (kind == '[') {
            at = follow_csi(open, at, end);
        } else if (kind == ']') {
            at = follow_osc(open, at, end);
        }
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
