// Front-matter test over the buffered start of the input.
#include "parser/front_matter.h"

#include <cstring>
#include <string_view>

#include "core/char_class.h"

namespace tavlo {

namespace {

enum Stage : uint8_t { kByteOrderMark = 0, kFirstLine, kSecondLine, kClosingLine };
enum FirstLineState : uint8_t { kLeadingBlanks = 0, kDelimiterRun, kTrailingBlanks };

using chars::is_white;

std::string_view trim_white(std::string_view text) {
    while (!text.empty() && is_white(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_white(text.back())) text.remove_suffix(1);
    return text;
}

constexpr FrontMatterResult kUndecided{FrontMatter::undecided, 0};
constexpr FrontMatterResult kAbsent{FrontMatter::absent, 0};

// The second line must look like the start of metadata: a table or object
// opener, or a key with ":" or "=".
bool is_metadata_line(std::string_view line) {
    line = trim_white(line);
    if (line.empty()) return false;
    if (line.front() == '[' || line.front() == '{') return true;
    return line.find_first_of(":=", 1) != std::string_view::npos;
}

bool is_delimiter_line(std::string_view line, char delimiter) {
    line = trim_white(line);
    return line.size() == 3 && line[0] == delimiter && line[1] == delimiter && line[2] == delimiter;
}

}  // namespace

// Called again with the same scan as the buffer grows, it resumes at the saved stage and offset,
// so no byte is examined twice. It returns undecided while more input could change the answer.
// Stages run in order: optional byte order mark, delimiter line, metadata line, then line-by-line
// search for the closing delimiter.
FrontMatterResult test_front_matter(FrontMatterScan &scan, const char *bytes, std::size_t length,
                                    bool ended) {
    static constexpr unsigned char kMark[3] = {0xEF, 0xBB, 0xBF};
    if (scan.stage == kByteOrderMark) {
        std::size_t matched = 0;
        while (matched < 3 && matched < length && static_cast<unsigned char>(bytes[matched]) == kMark[matched]) {
            ++matched;
        }
        // If every byte so far matches the start of the mark but fewer than three have arrived, it
        // waits. For example, a lone 0xEF with more input to come is undecided. An empty buffer
        // before the end is undecided too.
        if (matched == length && matched < 3 && !ended) return kUndecided;  // a mark may be arriving
        const std::size_t start = matched == 3 ? 3 : 0;
        scan.stage = kFirstLine;
        scan.line_start = start;
        scan.scanned = start;
    }

    if (scan.stage == kFirstLine) {
        std::size_t i = scan.scanned;
        bool complete = false;
        // The `!complete` test runs after `++i`, so when the line feed is found `i` already points
        // one past it, which is where the second line starts.
        for (; i < length && !complete; ++i) {
            const char c = bytes[i];
            switch (scan.first_state) {
            case kLeadingBlanks:
                if (c == ' ' || c == '\t') break;
                // The first non-blank byte picks the delimiter, and only "-", "+" and ";" qualify.
                // Later lines must repeat the same one.
                if (c != '-' && c != '+' && c != ';') return kAbsent;
                scan.delimiter = c;
                scan.run = 1;
                scan.first_state = kDelimiterRun;
                break;
            case kDelimiterRun:
                if (c == scan.delimiter) {
                    // The run must be exactly three: "----" is rejected here, and "--" is rejected
                    // once a different byte follows.
                    if (++scan.run > 3) return kAbsent;
                    break;
                }
                if (scan.run < 3) return kAbsent;
                if (c == '\n') {
                    complete = true;
                } else if (c == ' ' || c == '\t' || c == '\r') {
                    scan.first_state = kTrailingBlanks;
                } else {
                    return kAbsent;
                }
                break;
            default:
                if (c == '\n') {
                    complete = true;
                } else if (c != ' ' && c != '\t' && c != '\r') {
                    return kAbsent;
                }
                break;
            }
        }
        // The saved position and `first_state` let the next call continue mid-line without
        // re-reading.
        scan.scanned = i;
        if (!complete) {
            // Without a line feed the first line could only be the whole input,
            // and a second line is required.
            return ended ? kAbsent : kUndecided;
        }
        scan.stage = kSecondLine;
        scan.line_start = i;
    }

    if (scan.stage == kSecondLine) {
        const void *found = scan.scanned < length
                                ? std::memchr(bytes + scan.scanned, '\n', length - scan.scanned)
                                : nullptr;
        std::size_t end = length;
        if (found != nullptr) {
            end = static_cast<std::size_t>(static_cast<const char *>(found) - bytes);
        } else if (!ended) {
            scan.scanned = length;
            return kUndecided;
        }
        if (!is_metadata_line(std::string_view(bytes + scan.line_start, end - scan.line_start))) {
            return kAbsent;
        }
        // The metadata line was checked, but it ends the input, so no closing delimiter can
        // follow.
        if (found == nullptr) return kAbsent;  // no room left for a closing line
        scan.stage = kClosingLine;
        scan.line_start = end + 1;
        scan.scanned = end + 1;
    }

    // Looking for the closing delimiter line.
    for (;;) {
        const void *found = scan.scanned < length
                                ? std::memchr(bytes + scan.scanned, '\n', length - scan.scanned)
                                : nullptr;
        if (found == nullptr) {
            if (!ended) {
                scan.scanned = length;
                return kUndecided;
            }
            const std::string_view last(bytes + scan.line_start, length - scan.line_start);
            // At end of input a final delimiter line without a line feed still closes the block.
            // The body then starts at `length`, meaning it is empty.
            if (is_delimiter_line(last, scan.delimiter)) return {FrontMatter::present, length};
            return kAbsent;
        }
        const std::size_t end = static_cast<std::size_t>(static_cast<const char *>(found) - bytes);
        if (is_delimiter_line(std::string_view(bytes + scan.line_start, end - scan.line_start),
                              scan.delimiter)) {
            // The body starts just past the closing line's line feed.
            return {FrontMatter::present, end + 1};
        }
        scan.line_start = end + 1;
        scan.scanned = end + 1;
    }
}

}  // namespace tavlo
