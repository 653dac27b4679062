/*
 * Turns the compact expected-token notation into the lines a recording renderer prints, and
 * reduces a recorded parse to its body tokens, so that tests can compare token lists as
 * newline-joined text. expand_expected trims each line and expands BYTES and CODE_BYTES into one
 * token per byte, using unescape and quoted_part. body_tokens records a parse, checks that it ends
 * with DOCUMENT_END then FINISH, and drops those two lines.
 */
#include "parser_test_util.h"

#include <gtest/gtest.h>

namespace tavlo::test {

namespace {

std::string unescape(std::string_view quoted) {
    std::string out;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        char c = quoted[i];
        if (c == '\\' && i + 1 < quoted.size()) {
            const char e = quoted[++i];
            c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        }
        out += c;
    }
    return out;
}

// Takes the text between the first and the last quote, so escaped quotes inside it survive.
// Without such a pair the result is empty, and the line then expands to no tokens.
std::string_view quoted_part(std::string_view line) {
    const std::size_t open = line.find('"');
    const std::size_t close = line.rfind('"');
    if (open == std::string_view::npos || close <= open) return {};
    return line.substr(open + 1, close - open - 1);
}

}  // namespace

std::vector<std::string> expand_expected(std::string_view listing) {
    std::vector<std::string> out;
    while (!listing.empty()) {
        std::size_t end = listing.find('\n');
        std::string_view line = listing.substr(0, end);
        listing = end == std::string_view::npos ? std::string_view() : listing.substr(end + 1);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        if (line.empty()) continue;
        const bool code = line.starts_with("CODE_BYTES ");
        if (code || line.starts_with("BYTES ")) {
            for (const char c : unescape(quoted_part(line))) {
                const char *kind = code ? "CODE_TEXT" : (c == ' ' || c == '\t') ? "SPACE" : "TEXT";
                // Each byte is escaped again with escape_bytes, so it matches the form the
                // renderer prints.
                out.push_back(std::string(kind) + " \"" + escape_bytes(std::string_view(&c, 1)) + "\"");
            }
            continue;
        }
        out.emplace_back(line);
    }
    return out;
}

std::string join_lines(const std::vector<std::string> &lines) {
    std::string out;
    for (const std::string &line : lines) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

std::string body_tokens(std::string_view markdown, std::size_t read_size) {
    RecordedParse parse = record_parse(markdown, read_size);
    EXPECT_EQ(parse.status, STATUS_OK) << parse.error;
    std::vector<std::string> lines = parse.lines;
    const bool closed = lines.size() >= 2 && lines[lines.size() - 2] == "DOCUMENT_END" && lines.back() == "FINISH";
    EXPECT_TRUE(closed) << join_lines(lines);
    // A parse that is not closed keeps all its lines.
    if (closed) lines.resize(lines.size() - 2);
    return join_lines(lines);
}

}  // namespace tavlo::test
