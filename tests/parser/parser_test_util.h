// Helpers for the parser tests: expected token lists in a compact notation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "recording_renderer.h"

namespace tavlo::test {

// Expands an expected token list written one token per line, as
// RecordingRenderer prints them. Two shorthands keep byte-by-byte runs
// short:
//   BYTES "Hi there"    one token per byte: SPACE for a blank, else TEXT
//   CODE_BYTES "ab"     one CODE_TEXT per byte
// Inside the quotes \n, \t, \r, \\ and \" are understood. Blank lines are
// skipped; leading spaces are ignored.
std::vector<std::string> expand_expected(std::string_view listing);

// The tokens of a whole parse, without the closing DOCUMENT_END and FINISH
// (which are checked to be there), joined with "\n".
std::string body_tokens(std::string_view markdown, std::size_t read_size = 0);

std::string join_lines(const std::vector<std::string> &lines);

}  // namespace tavlo::test
