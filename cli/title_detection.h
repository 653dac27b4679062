// HTML title detection: the text of a first-line ATX heading.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavlo::cli {

struct TitleDetection {
    // Every byte read from the input, in order; the source replays it so
    // nothing is lost.
    std::string prefix;
    // The heading text, when the first non-blank line is an ATX heading.
    std::optional<std::string> title;
    // 0 on success; otherwise the failure's error number, or -1 when the
    // system reported none.
    int error = 0;
};

// Reads `fd` one byte at a time, only as far as the first non-blank line
// (skipping lines of spaces, tabs and carriage returns) and decides whether
// it is a heading.
TitleDetection detect_html_title(int fd);

// The title of one heading line (line ends included or not), or nothing
// when the line is not an ATX heading.
std::optional<std::string> heading_line_title(std::string_view line);

}  // namespace tavlo::cli
