// The documents whose output must not depend on how the input is split into
// reads, and the read sizes tried; checked through the library
// (tests/terminal/read_split_test.cpp) and through the executable
// (tests/cli/cli_end_to_end_test.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavlo_test {

struct SplitCase {
    std::string name;
    std::string document;
};

// A sample with every construct, every Markdown fixture under
// tests/fixtures and a spread of its real-world corpus (32 KiB of each,
// installed_documents.h).
const std::vector<SplitCase> &split_cases();

// Read sizes compared with whole 4096-byte reads.
inline const std::vector<std::size_t> kSplitReadSizes = {1, 2, 3, 4, 5, 6, 7, 11, 13, 17, 64, 4095};

// The sample of every construct (also the first case).
extern const char *const kSplitSample;

}  // namespace tavlo_test
