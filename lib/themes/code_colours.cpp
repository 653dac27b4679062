// The style of each kind of code token, taken from the theme's own slots.
#include "themes/code_colours.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "themes/themes.h"

namespace tavlo {
namespace {

// The slot whose colour each kind borrows, and the attributes it adds.
struct KindLook {
    CodeKind kind;
    Slot slot;
    std::string_view attributes;  // SGR parameters before the colour
};

constexpr KindLook kLooks[] = {
    {CodeKind::keyword, Slot::heading2, "1;"},
    {CodeKind::type, Slot::heading3, ""},
    {CodeKind::string, Slot::heading4, ""},
    {CodeKind::number, Slot::strong_emphasis, ""},
    {CodeKind::comment, Slot::quote_marker, "3;"},
    {CodeKind::function, Slot::heading5, ""},
    {CodeKind::operator_, Slot::list_marker, ""},
    {CodeKind::preprocessor, Slot::strong, ""},
    {CodeKind::special, Slot::heading1, ""},
    {CodeKind::alert, Slot::strong_emphasis, "1;"},
};
static_assert(std::size(kLooks) + 1 == kCodeKindCount, "every kind but plain has a look");

// The last foreground colour a style sets, as SGR parameters: "38;5;N" or
// a basic colour "3N"/"9N". Empty when it sets none.
std::string_view foreground_of(const char *style, char (&out)[16]) {
    std::string_view found;
    for (const char *p = style; (p = std::strchr(p, '[')) != nullptr;) {
        ++p;
        long fields[8];
        int count = 0;
        while (count < 8) {
            char *end = nullptr;
            fields[count++] = std::strtol(p, &end, 10);
            p = end;
            if (*p != ';') break;
            ++p;
        }
        for (int i = 0; i < count; ++i) {
            const long f = fields[i];
            if (f == 38 && i + 2 < count && fields[i + 1] == 5) {
                const int n = std::snprintf(out, sizeof out, "38;5;%ld", fields[i + 2]);
                found = std::string_view(out, static_cast<std::size_t>(n));
                i += 2;
            } else if ((f >= 30 && f <= 37) || (f >= 90 && f <= 97)) {
                const int n = std::snprintf(out, sizeof out, "%ld", f);
                found = std::string_view(out, static_cast<std::size_t>(n));
            }
        }
    }
    return found;
}

void put(std::array<char, kCodeStyleSize> &slot, std::string_view a, std::string_view b,
         std::string_view c, std::string_view d) {
    std::size_t at = 0;
    for (const std::string_view part : {a, b, c, d}) {
        const std::size_t n = std::min(part.size(), slot.size() - 1 - at);
        std::memcpy(slot.data() + at, part.data(), n);
        at += n;
    }
    slot[at] = '\0';
}

}  // namespace

void make_code_styles(const Theme *theme, CodeStyles &styles) {
    put(styles.text[static_cast<std::size_t>(CodeKind::plain)], "\x1b[0m",
        style_code_block(theme), "", "");
    for (const KindLook &look : kLooks) {
        char colour[16];
        const std::string_view fg = foreground_of(theme_slot(theme, look.slot), colour);
        put(styles.text[static_cast<std::size_t>(look.kind)], "\x1b[0;", look.attributes, fg, "m");
    }
}

}  // namespace tavlo
