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

// The title decision over the start of the input, scanned as it arrives:
// lines of spaces, tabs and carriage returns are skipped and the first
// other line decides.
class TitleScan {
public:
    // Scans what `held` gained since the last call (`held` is the start of
    // the input, grown at its end). True once the title is decided.
    bool scan(std::string_view held);
    // At the end of the input: a heading line ends there, blank lines give
    // no title.
    void finish(std::string_view held);

    bool decided() const { return decided_; }
    // The heading text, when the first non-blank line is an ATX heading.
    const std::optional<std::string> &title() const { return title_; }

private:
    enum class Phase {
        blank_lines,  // skipping lines of spaces, tabs and carriage returns
        marks,        // in the run of "#" that opens a heading
        heading,      // in the rest of the heading line
    };
    enum class Verdict { undecided, no_title, heading_ended };

    Verdict take(char byte, std::size_t at);

    Phase phase_ = Phase::blank_lines;
    std::size_t line_start_ = 0;  // where the current line starts in `held`
    std::size_t scanned_ = 0;
    int spaces_ = 0;
    bool tab_ = false;
    int level_ = 0;
    bool decided_ = false;
    std::optional<std::string> title_;
};

// Reads `fd` in blocks until the first non-blank line (after lines of
// spaces, tabs and carriage returns) has ended or shown it is no heading,
// and takes its title when it is one. Every byte read stays in `prefix`,
// including bytes beyond that line.
TitleDetection detect_html_title(int fd);

// The title of one heading line (line ends included or not), or nothing
// when the line is not an ATX heading. A NUL in it becomes U+FFFD.
std::optional<std::string> heading_line_title(std::string_view line);

}  // namespace tavlo::cli
