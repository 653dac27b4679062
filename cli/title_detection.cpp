/*
 * Finds the title for HTML output by reading the input in blocks into a held prefix. Each new byte
 * goes to a TitleScan state machine that skips blank lines and decides at the first other line.
 * When that line is an ATX heading, heading_line_title cuts out its text. TitleScan keeps its
 * position between calls, so detect_html_title rescans the same growing buffer, and finish handles
 * input that ends in the middle of the line.
 */
#include "title_detection.h"

#include <unistd.h>

#include <cerrno>
#include <new>

#include "stop_signals.h"

namespace tavlo::cli {

namespace {

constexpr int kMaxHeadingLevel = 6;
// A NUL of the title becomes U+FFFD, as in all document text.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Reads one block onto the end of `prefix`: the count, 0 at the end of
// input, -1 on failure (recorded in `detection`).
long read_block(int fd, TitleDetection &detection) {
    std::string &prefix = detection.prefix;
    const std::size_t held = prefix.size();
    try {
        // Grown first so read writes straight into the string; the unused tail is cut off after
        // the read.
        prefix.resize(held + kTitleReadBlock);
    } catch (const std::bad_alloc &) {
        detection.error = ENOMEM;
        return -1;
    }
    const ssize_t got = read_unless_stopped(fd, prefix.data() + held, kTitleReadBlock);
    // At the end of input or on failure the string returns to its earlier size.
    prefix.resize(held + static_cast<std::size_t>(got > 0 ? got : 0));
    if (got < 0) detection.error = errno != 0 ? errno : -1;
    return static_cast<long>(got);
}

}  // namespace

std::optional<std::string> heading_line_title(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    std::size_t pos = 0;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    // Four or more leading spaces make an indented line, for example "    # a", which is not a
    // heading.
    if (pos > 3) return std::nullopt;
    std::size_t level = 0;
    while (pos + level < line.size() && line[pos + level] == '#') ++level;
    if (level < 1 || level > kMaxHeadingLevel) return std::nullopt;
    pos += level;
    // "#title" is no heading because a blank must follow the marks; a lone "#" gives an empty
    // title.
    if (pos < line.size() && !is_blank(line[pos])) return std::nullopt;
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    std::string_view text = line.substr(pos);

    // Closing sequence: runs of "#" separated from the text by blanks.
    while (!text.empty() && (is_blank(text.back()) || text.back() == '#')) {
        while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
        if (text.empty() || text.back() != '#') continue;
        std::size_t run_start = text.size();
        while (run_start > 0 && text[run_start - 1] == '#') --run_start;
        if (run_start == 0 || !is_blank(text[run_start - 1])) break;
        text = text.substr(0, run_start);
        while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    }
    std::string title;
    // Splits at each NUL, so "a\0b" becomes "a", U+FFFD, "b".
    for (std::size_t nul; (nul = text.find('\0')) != std::string_view::npos; text.remove_prefix(nul + 1)) {
        title.append(text.substr(0, nul)).append(kReplacementCharacter);
    }
    return title.append(text);
}

TitleScan::Verdict TitleScan::take(char byte, std::size_t at) {
    switch (phase_) {
    case Phase::blank_lines:
        if (byte == '\n') {
            // Records where the next line starts, so the heading line can later be cut out of
            // `held`.
            line_start_ = at + 1;
            spaces_ = 0;
            tab_ = false;
        } else if (byte == ' ') {
            ++spaces_;
        } else if (byte == '\t') {
            tab_ = true;
        } else if (byte != '\r') {
            // Mirrors heading_line_title: a '#' after four spaces or after any tab means no title,
            // and so does any other character.
            if (byte != '#' || spaces_ >= 4 || tab_) return Verdict::no_title;
            phase_ = Phase::marks;
            level_ = 1;
        }
        return Verdict::undecided;
    case Phase::marks:
        // A seventh '#' rules the line out.
        if (byte == '#') return ++level_ > kMaxHeadingLevel ? Verdict::no_title : Verdict::undecided;
        // A character right after the marks, as in "#x", means no heading; '\r' is allowed.
        if (byte != ' ' && byte != '\t' && byte != '\r' && byte != '\n') return Verdict::no_title;
        phase_ = Phase::heading;
        // A line of marks only, such as "##\n", ends the heading at once.
        return byte == '\n' ? Verdict::heading_ended : Verdict::undecided;
    case Phase::heading:
        return byte == '\n' ? Verdict::heading_ended : Verdict::undecided;
    }
    return Verdict::no_title;
}

bool TitleScan::scan(std::string_view held) {
    // scanned_ persists between calls, so each call starts at the first byte it has not yet seen.
    for (; !decided_ && scanned_ < held.size(); ++scanned_) {
        const Verdict verdict = take(held[scanned_], scanned_);
        if (verdict == Verdict::no_title) {
            decided_ = true;
        } else if (verdict == Verdict::heading_ended) {
            // The line passed includes its '\n', which heading_line_title strips.
            title_ = heading_line_title(held.substr(line_start_, scanned_ + 1 - line_start_));
            decided_ = true;
        }
    }
    return decided_;
}

void TitleScan::finish(std::string_view held) {
    if (scan(held)) return;
    // The input ended inside the first non-blank line, so the rest of `held` is that line.
    if (phase_ != Phase::blank_lines) title_ = heading_line_title(held.substr(line_start_));
    decided_ = true;
}

TitleDetection detect_html_title(int fd) {
    TitleDetection detection;
    if (fd < 0) {
        detection.error = EBADF;
        return detection;
    }
    TitleScan scan;
    // Checked before each read, so the prefix can pass the limit by less than one block.
    while (detection.prefix.size() < kTitleHeldLimit) {
        const long got = read_block(fd, detection);
        // On a failed read the error is already recorded, and the bytes read so far stay in
        // prefix.
        if (got < 0) return detection;
        const std::string_view held(detection.prefix);
        // finish decides, so the scan call that follows returns true and the title is copied.
        if (got == 0) scan.finish(held);
        if (scan.scan(held)) {
            detection.title = scan.title();
            return detection;
        }
    }
    return detection;  // undecided within the limit: no title
}

}  // namespace tavlo::cli
