#include "terminal/open_controls.h"

#include <cstring>
#include <string_view>

namespace tavlo {
namespace {

constexpr char kEscape = '\x1b';
constexpr char kBell = '\x07';
constexpr std::string_view kLinkClose = "\x1b]8;;\x1b\\";
constexpr std::string_view kStyleReset = "\x1b[0m";
static_assert(kLinkClose.size() + kStyleReset.size() == kClosingControlsSize);

// A CSI sequence from its parameters on; returns where it ends.
std::size_t follow_csi(OpenControls &open, std::string_view rest) {
    std::size_t end = 0;
    while (end < rest.size() && !(rest[end] >= '@' && rest[end] <= '~')) ++end;
    if (end == rest.size()) {
        open.style = true;
        return end;
    }
    if (rest[end] == 'm') {
        const std::string_view parameters = rest.substr(0, end);
        open.style = !(parameters.empty() || parameters == "0");
    }
    return end + 1;
}

// An OSC sequence from its text on; returns where it ends. Only OSC 8
// (hyperlinks: "8;parameters;target") matters: an empty target closes.
std::size_t follow_osc(OpenControls &open, std::string_view rest) {
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != kEscape && rest[end] != kBell) ++end;
    const std::string_view text = rest.substr(0, end);
    if (text.starts_with("8;")) {
        const std::size_t target = text.find(';', 2);
        open.link = target != std::string_view::npos && target + 1 < text.size();
    }
    if (end == rest.size()) {
        open.style = true;
        return end;
    }
    return rest[end] == kBell ? end + 1 : end + 2;  // BEL, or ESC "\"
}

}  // namespace

void follow_controls(OpenControls &open, const char *bytes, std::size_t length) {
    std::string_view piece(bytes, length);
    for (;;) {
        const std::size_t escape = piece.find(kEscape);
        if (escape == std::string_view::npos) return;
        piece.remove_prefix(escape + 1);
        if (piece.empty()) {
            open.style = true;
            return;
        }
        const char kind = piece.front();
        piece.remove_prefix(1);
        std::size_t used = 0;
        if (kind == '[') used = follow_csi(open, piece);
        if (kind == ']') used = follow_osc(open, piece);
        piece.remove_prefix(used < piece.size() ? used : piece.size());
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
