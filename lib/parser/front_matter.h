// Recognition of a leading front-matter block ("---", "+++" or ";;;"
// delimited metadata), which is dropped from the document.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlo {

// Front matter is looked for in at most this many leading bytes.
constexpr std::size_t kFrontMatterLimit = 65536;
constexpr std::size_t kFrontMatterFirstCapacity = 4096;

enum class FrontMatter : uint8_t { undecided, absent, present };

// Progress of the test over a growing buffer, so that each call only looks
// at bytes it has not seen before. Zero-initialised before the first call.
struct FrontMatterScan {
    uint8_t stage;          // first line, second line, looking for the closing line
    uint8_t first_state;    // first line: leading blanks, delimiter run, trailing blanks
    uint8_t run;            // length of the delimiter run
    char delimiter;
    std::size_t line_start; // start of the line being examined
    std::size_t scanned;    // bytes of that line already examined
};

struct FrontMatterResult {
    FrontMatter decision;
    std::size_t body_start;  // present: offset of the first byte after the front matter
};

// Runs the test over bytes[0, length); the buffer only ever grows between
// calls with the same scan. `ended` is set for the final test at end of
// input.
FrontMatterResult test_front_matter(FrontMatterScan &scan, const char *bytes, std::size_t length,
                                    bool ended);

}  // namespace tavlo
