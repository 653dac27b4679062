// HTML title detection: the text of a first-line ATX heading.
#pragma once

#include <cstddef>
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

// Detection reads blocks of this size ...
inline constexpr std::size_t kTitleReadBlock = 4096;
// ... and stops reading once it holds this much: a first non-blank line
// that has not ended by then gives no title.
inline constexpr std::size_t kTitleHeldLimit = 64 * 1024;

// Reads `fd` in blocks until the first non-blank line (after lines of
// spaces, tabs and carriage returns) has ended or shown it is no heading,
// and takes its title when it is one. Every byte read stays in `prefix`,
// including bytes beyond that line.
TitleDetection detect_html_title(int fd);

// The title of one heading line (line ends included or not), or nothing
// when the line is not an ATX heading. A NUL in it becomes U+FFFD.
std::optional<std::string> heading_line_title(std::string_view line);

}  // namespace tavlo::cli
