// SGR attributes, colour texts and span declarations.
#include "html/span_style.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "themes/palette.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

// The colour code 37 takes when bold; without bold it falls back to kDefaultTextRgb, like the
// default colour does.
constexpr Rgb kBoldWhite = {229, 229, 229};
// The default colour's text on a light page, matching the rgb(34,34,34) that page_text_colour
// gives the light tone.
constexpr Rgb kLightPageText = {34, 34, 34};
// The least contrast ratio readable_on accepts between a text colour and the page.
constexpr double kReadableContrast = 4.5;
// readable_on tries steps 0 through 31; blend weights the target by step/32.
constexpr int kBlendSteps = 32;

// Code 37 is tested before the basic range so that bold can change it; 30-36 give indices 0-6,
// 90-97 give indices 8-15, and kIndexedColour + N gives index N. Anything else, kDefaultColour
// included, gives the default text colour. Example: 92 gives indexed_rgb(10).
Rgb code_rgb(int32_t code, bool bold) {
    if (code == 37) return bold ? kBoldWhite : kDefaultTextRgb;
    if (code >= 30 && code <= 37) return indexed_rgb(code - 30);
    if (code >= 90 && code <= 97) return indexed_rgb(code - 90 + 8);
    if (code >= kIndexedColour && code <= kIndexedColour + 255) {
        return indexed_rgb(code - kIndexedColour);
    }
    return kDefaultTextRgb;
}

// One field of a parameter list: a base-10 number, empty meaning 0.
// Returns false for anything else.
bool field_value(std::string_view field, int &value) {
    // Digits are still checked once the value reaches 100000 but no longer added, so a long field
    // cannot overflow int. Example: "1234567" gives 123456. An empty field gives 0, which
    // apply_sgr reads as a reset.
    value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        if (value < 100000) value = value * 10 + (c - '0');
    }
    return true;
}

struct FieldReader {
    std::string_view rest;
    bool done = false;

    // Next field, or false at the end of the list.
    bool next(std::string_view &field) {
        // An empty rest still yields one empty field. Example: "1;" gives "1" and then "", after
        // which done ends the list.
        if (done) return false;
        // Fields are a few bytes long: a plain loop finds their end sooner
        // than a search call.
        std::size_t semicolon = 0;
        while (semicolon < rest.size() && rest[semicolon] != ';') ++semicolon;
        if (semicolon == rest.size()) {
            field = rest;
            done = true;
        } else {
            field = rest.substr(0, semicolon);
            rest.remove_prefix(semicolon + 1);
        }
        return true;
    }
};

// 38 or 48 with its selector: 5 and an index set the colour; any other
// selector is skipped. Returns false when the list must stop.
bool apply_extended(int32_t &colour, FieldReader &reader) {
    std::string_view field;
    int selector = 0;
    // A 38 or 48 at the end of the list changes nothing. A selector that is not a number returns
    // false, which makes apply_sgr stop reading. A selector other than 5 consumes only itself.
    if (!reader.next(field)) return true;
    if (!field_value(field, selector)) return false;
    if (selector != 5) return true;
    int index = 0;
    // A 5 with no index after it sets index 0.
    if (!reader.next(field)) {
        colour = kIndexedColour;
        return true;
    }
    if (!field_value(field, index)) return false;
    // An index above 255 leaves the colour as it was.
    if (index <= 255) colour = kIndexedColour + index;
    return true;
}

void append(char *buffer, std::size_t &length, bool &fits, std::string_view text) {
    // Once one piece does not fit, fits stays false and every later piece is refused, so
    // span_style returns 0. The limit keeps length at most kSpanStyleMax, which leaves room for
    // the terminator.
    if (!fits || length + text.size() > kSpanStyleMax) {
        fits = false;
        return;
    }
    std::memcpy(buffer + length, text.data(), text.size());
    length += text.size();
}

// `colour` moved `step` blend steps of kBlendSteps towards `target`.
Rgb blend(Rgb colour, Rgb target, int step) {
    auto mix = [step](int from, int to) {
        // Adding kBlendSteps / 2 before dividing rounds to the nearest value. Example: from 200
        // towards 0 at step 8 gives (200*24 + 16) / 32 = 150.
        return (from * (kBlendSteps - step) + to * step + kBlendSteps / 2) / kBlendSteps;
    };
    return {mix(colour.r, target.r), mix(colour.g, target.g), mix(colour.b, target.b)};
}

Rgb readable_on(Rgb colour, PageTone tone) {
    // Walks from the colour itself (step 0) towards black or white until the contrast reaches 4.5.
    // If no step up to 31 reaches it, the pure target is returned. A neutral tone would be treated
    // as dark here, but text_colour_text returns before calling.
    const Rgb page = tone == PageTone::light ? kWhiteRgb : kBlackRgb;
    const Rgb target = tone == PageTone::light ? kBlackRgb : kWhiteRgb;
    for (int step = 0; step < kBlendSteps; ++step) {
        const Rgb candidate = blend(colour, target, step);
        if (contrast_ratio(candidate, page) >= kReadableContrast) return candidate;
    }
    return target;
}

std::size_t print_rgb(Rgb rgb, char *buffer) {
    // kColourTextSize bounds the write; a negative snprintf result gives length 0.
    const int written = std::snprintf(buffer, kColourTextSize, "%d,%d,%d", rgb.r, rgb.g, rgb.b);
    return written > 0 ? static_cast<std::size_t>(written) : 0;
}

void append_colour(char *buffer, std::size_t &length, bool &fits, std::string_view property,
                   const char *colour, std::size_t colour_length) {
    append(buffer, length, fits, property);
    append(buffer, length, fits, ":rgb(");
    append(buffer, length, fits, std::string_view(colour, colour_length));
    append(buffer, length, fits, ");");
}

// Indexed by size class: 0 adds no size, and 1 to 6 give the sizes of heading levels 1 to 6, the
// same as in kHeadingDeclarations.
constexpr std::array<std::string_view, 7> kClassFontSize = {
    "",
    "font-size:22.799999999999997pt;",
    "font-size:19.200000000000003pt;",
    "font-size:15.600000000000001pt;",
    "font-size:12pt;",
    "font-size:12pt;",
    "font-size:12pt;",
};

constexpr std::array<std::string_view, 6> kHeadingDeclarations = {
    "font-size:22.799999999999997pt;font-weight:700;--tvl-heading-indent:2ch;",
    "font-size:19.200000000000003pt;font-weight:700;--tvl-heading-indent:3ch;",
    "font-size:15.600000000000001pt;font-weight:700;--tvl-heading-indent:4ch;",
    "font-size:12pt;font-weight:700;--tvl-heading-indent:5ch;",
    "font-size:12pt;font-weight:700;--tvl-heading-indent:6ch;",
    "font-size:12pt;font-weight:700;--tvl-heading-indent:7ch;",
};

// The background is left out of the comparison, so two looks that differ only in bg still match.
bool same_look(const Attributes &a, const Attributes &b) {
    return a.fg == b.fg && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.strike == b.strike;
}

}  // namespace

void apply_sgr(Attributes &attributes, std::string_view parameters) {
    // The reset, most sequences by far, needs no reading.
    if (parameters.empty() || parameters == "0") {
        attributes = Attributes{};
        return;
    }
    FieldReader reader{parameters};
    std::string_view field;
    // Codes not handled below, such as 2 or 5, are skipped.
    while (reader.next(field)) {
        int code = 0;
        // A field that is not a number stops the whole list; what earlier fields set stays.
        if (!field_value(field, code)) return;
        if (code == 0) {
            attributes = Attributes{};
        } else if (code == 1) {
            attributes.bold = true;
        } else if (code == 3) {
            attributes.italic = true;
        } else if (code == 4) {
            attributes.underline = true;
        } else if (code == 9) {
            attributes.strike = true;
        } else if (code == 22) {
            attributes.bold = false;
        } else if (code == 23) {
            attributes.italic = false;
        } else if (code == 24) {
            attributes.underline = false;
        } else if (code == 29) {
            attributes.strike = false;
        } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
            attributes.fg = code;
        } else if (code == 39) {
            attributes.fg = kDefaultColour;
        } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
            // A background is stored under its foreground code, so 41 becomes 31 and 101 becomes
            // 91, and code_rgb serves both.
            attributes.bg = code - 10;
        } else if (code == 49) {
            attributes.bg = kDefaultColour;
        } else if (code == 38 || code == 48) {
            // The selector and the index are read from the same reader, so the loop does not read
            // them again as codes.
            if (!apply_extended(code == 38 ? attributes.fg : attributes.bg, reader)) return;
        }
    }
}

Attributes parse_style(std::string_view style) {
    Attributes attributes;
    while (true) {
        // Applies each ESC [ ... m sequence in turn to the running attributes and skips the text
        // between them. A sequence with no closing m ends the scan and keeps what was already
        // applied.
        const std::size_t start = style.find("\x1b[");
        if (start == std::string_view::npos) break;
        const std::size_t end = style.find('m', start + 2);
        if (end == std::string_view::npos) break;
        apply_sgr(attributes, style.substr(start + 2, end - start - 2));
        style.remove_prefix(end + 1);
    }
    return attributes;
}

PageTone page_tone(const Theme *theme, bool boring) {
    // Boring output ignores the theme.
    if (boring) return PageTone::neutral;
    return is_light_theme(theme) ? PageTone::light : PageTone::dark;
}

std::string_view page_background(PageTone tone) {
    switch (tone) {
    case PageTone::dark: return "rgb(0,0,0)";
    case PageTone::light: return "rgb(255,255,255)";
    case PageTone::neutral: break;
    }
    return "transparent";
}

std::string_view page_text_colour(PageTone tone) {
    switch (tone) {
    case PageTone::dark: return "rgb(220,220,220)";
    case PageTone::light: return "rgb(34,34,34)";
    case PageTone::neutral: break;
    }
    return "rgb(0,0,0)";
}

std::size_t colour_text(bool boring, int32_t code, bool bold, char *buffer) {
    // Boring ignores the code and always gives 0,0,0.
    return print_rgb(boring ? kBlackRgb : code_rgb(code, bold), buffer);
}

std::size_t text_colour_text(PageTone tone, int32_t code, bool bold, char *buffer) {
    if (tone == PageTone::neutral) return print_rgb(kBlackRgb, buffer);
    // The default colour has its own text colour only on a light page. On a dark page, code_rgb
    // gives kDefaultTextRgb, which then goes through readable_on.
    if (code == kDefaultColour && tone == PageTone::light) return print_rgb(kLightPageText, buffer);
    return print_rgb(readable_on(code_rgb(code, bold), tone), buffer);
}

ThemeClasses theme_classes(const Theme *theme) {
    ThemeClasses classes{};
    for (int level = 1; level <= 6; ++level) {
        // Heading level N is stored at index N - 1.
        classes.headings[level - 1] = parse_style(style_heading(theme, level));
    }
    classes.code_span = parse_style(style_code_span(theme));
    classes.code_block = parse_style(style_code_block(theme));
    classes.light = is_light_theme(theme);
    return classes;
}

int heading_class(const ThemeClasses &classes, const Attributes &attributes) {
    for (int level = 1; level <= 6; ++level) {
        // The first matching level wins, so two levels with the same look both resolve to the
        // lower number.
        if (same_look(classes.headings[level - 1], attributes)) return level;
    }
    return 0;
}

int text_class(const ThemeClasses &classes, const Attributes &attributes) {
    // Text that looks like a code span gets a heading's size only if its look also matches a
    // heading style. Text that looks like a code block gets class 4 on a light theme and 0
    // otherwise.
    if (same_look(classes.code_span, attributes)) return heading_class(classes, attributes);
    if (same_look(classes.code_block, attributes)) return classes.light ? 4 : 0;
    return 0;
}

std::size_t span_style(const Attributes &attributes, int size_class, PageTone tone, char *buffer) {
    std::size_t length = 0;
    bool fits = true;
    const bool boring = tone == PageTone::neutral;
    const bool own_background = attributes.bg != kDefaultColour;
    char colour[kColourTextSize];
    // With its own background, text keeps its colours as they are; without one, its colour is
    // adjusted for contrast against the page.
    std::size_t colour_length =
        own_background ? colour_text(boring, attributes.fg, attributes.bold, colour)
                       : text_colour_text(tone, attributes.fg, attributes.bold, colour);
    append_colour(buffer, length, fits, "color", colour, colour_length);
    if (own_background) {
        colour_length = colour_text(boring, attributes.bg, false, colour);
        append_colour(buffer, length, fits, "background-color", colour, colour_length);
        // An inline box one line high lets the background cover the line's full height.
        append(buffer, length, fits,
               "display:inline-block;height:1lh;line-height:1lh;vertical-align:top;");
    }
    if (size_class >= 1 && size_class <= 6) {
        append(buffer, length, fits, kClassFontSize[static_cast<std::size_t>(size_class)]);
    }
    // Any heading class makes the text bold, even without the bold attribute.
    if (size_class != 0 || attributes.bold) append(buffer, length, fits, "font-weight:700;");
    if (attributes.italic) append(buffer, length, fits, "font-style:italic;");
    if (attributes.underline && attributes.strike) {
        append(buffer, length, fits, "text-decoration:underline line-through;");
    } else if (attributes.underline) {
        append(buffer, length, fits, "text-decoration:underline;");
    } else if (attributes.strike) {
        append(buffer, length, fits, "text-decoration:line-through;");
    }
    // 0 signals that the declarations did not fit; the buffer is left unterminated.
    if (!fits) return 0;
    // length is at most kSpanStyleMax, so the terminator lands inside the kSpanStyleMax + 1 byte
    // buffer.
    buffer[length] = '\0';
    return length;
}

std::string_view heading_declarations(int level) {
    // A level out of range falls back to level 1.
    if (level < 1 || level > 6) level = 1;
    return kHeadingDeclarations[static_cast<std::size_t>(level - 1)];
}

}  // namespace tavlo
