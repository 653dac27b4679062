// Input -> expected token tables, shared by the fixture tests and the
// split-invariance tests.
#pragma once

#include <string>
#include <vector>

namespace tavlo::test {

struct TokenCase {
    const char *name;
    std::string input;
    std::string expected;  // expand_expected notation, without DOCUMENT_END and FINISH
};

const std::vector<TokenCase> &token_stream_cases();
const std::vector<TokenCase> &front_matter_cases();
const std::vector<TokenCase> &block_cases();
const std::vector<TokenCase> &list_cases();
const std::vector<TokenCase> &quote_cases();
const std::vector<TokenCase> &fence_cases();

}  // namespace tavlo::test
