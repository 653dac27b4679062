#include "title_detection.h"

#include <unistd.h>

#include <cerrno>
#include <new>

namespace tavlo::cli {

namespace {

constexpr std::size_t kPrefixInitialCapacity = 512;
constexpr int kMaxHeadingLevel = 6;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Pulls single bytes from a descriptor and keeps every one in `prefix`.
class ByteReader {
public:
    ByteReader(int fd, TitleDetection &detection) : fd_(fd), detection_(detection) {}

    // 1 with a byte, 0 at the end of input, -1 on failure (error recorded).
    int next(char &byte) {
        if (fd_ < 0) {
            detection_.error = EBADF;
            return -1;
        }
        ssize_t got;
        do {
            got = ::read(fd_, &byte, 1);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            detection_.error = errno != 0 ? errno : -1;
            return -1;
        }
        if (got == 0) return 0;
        try {
            if (detection_.prefix.capacity() == detection_.prefix.size()) {
                detection_.prefix.reserve(detection_.prefix.empty() ? kPrefixInitialCapacity
                                                                    : detection_.prefix.size() * 2);
            }
            detection_.prefix.push_back(byte);
        } catch (const std::bad_alloc &) {
            detection_.error = ENOMEM;
            return -1;
        }
        return 1;
    }

private:
    int fd_;
    TitleDetection &detection_;
};

}  // namespace

std::optional<std::string> heading_line_title(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    std::size_t pos = 0;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos > 3) return std::nullopt;
    std::size_t level = 0;
    while (pos + level < line.size() && line[pos + level] == '#') ++level;
    if (level < 1 || level > kMaxHeadingLevel) return std::nullopt;
    pos += level;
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
    return std::string(text);
}

TitleDetection detect_html_title(int fd) {
    TitleDetection detection;
    ByteReader reader(fd, detection);
    char byte = 0;
    int got = 0;

    // Skip blank lines; find the first other byte of a line.
    std::size_t line_start = 0;
    int spaces = 0;
    bool tab = false;
    for (;;) {
        got = reader.next(byte);
        if (got <= 0) return detection;
        if (byte == '\n') {
            line_start = detection.prefix.size();
            spaces = 0;
            tab = false;
        } else if (byte == ' ') {
            ++spaces;
        } else if (byte == '\t') {
            tab = true;
        } else if (byte != '\r') {
            break;
        }
    }
    if (byte != '#' || spaces >= 4 || tab) return detection;

    int level = 1;
    for (;;) {
        got = reader.next(byte);
        if (got < 0) return detection;
        if (got == 0 || byte != '#') break;
        if (++level > kMaxHeadingLevel) return detection;
    }
    if (got > 0) {
        if (byte != ' ' && byte != '\t' && byte != '\r' && byte != '\n') return detection;
        while (byte != '\n') {
            got = reader.next(byte);
            if (got < 0) return detection;
            if (got == 0) break;
        }
    }
    detection.title = heading_line_title(std::string_view(detection.prefix).substr(line_start));
    return detection;
}

}  // namespace tavlo::cli
