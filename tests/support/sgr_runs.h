// Reduces terminal output to a list of (style, text) runs so tests can state
// what is styled how without spelling out every escape sequence.
//
// The style of a run is the concatenation of the SGR sequences written since
// the last "\e[0m" (so the default theme's emphasis reads "\e[3m\e[34m");
// `link` is the target of the OSC 8 hyperlink open around the text.
// Adjacent runs with the same style and link are merged.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tavlo::test {

struct SgrRun {
    std::string style;
    std::string text;
    std::string link;

    bool operator==(const SgrRun &) const = default;
};

std::vector<SgrRun> sgr_runs(std::string_view output);

// The text alone: every escape sequence (SGR and OSC) removed.
std::string visible_text(std::string_view output);

// The output's lines (without "\n") with every escape sequence removed.
std::vector<std::string> visible_lines(std::string_view output);

// Escape sequences made printable: ESC as "\e", other controls as "\xNN".
std::string show_escapes(std::string_view bytes);

void PrintTo(const SgrRun &run, std::ostream *out);

}  // namespace tavlo::test
