// Input -> token sequence fixtures, checked whole and for every way of
// splitting the input into reads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "parser_test_util.h"
#include "token_cases.h"

namespace tavlo::test {
namespace {

struct Group {
    const char *name;
    const std::vector<TokenCase> &(*cases)();
};

constexpr Group kGroups[] = {
    {"token_stream", token_stream_cases}, {"front_matter", front_matter_cases},
    {"blocks", block_cases},              {"lists", list_cases},
    {"quotes", quote_cases},              {"fences", fence_cases},
};

class TokenFixtures : public ::testing::TestWithParam<Group> {};

TEST_P(TokenFixtures, GivesExpectedTokens) {
    for (const TokenCase &c : GetParam().cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(body_tokens(c.input), join_lines(expand_expected(c.expected)));
    }
}

// The same tokens for reads of 1 to 17 bytes as for full 4096-byte reads.
TEST_P(TokenFixtures, SameTokensForAnyReadSize) {
    for (const TokenCase &c : GetParam().cases()) {
        SCOPED_TRACE(c.name);
        const std::string whole = record_parse(c.input, 0).text();
        for (std::size_t size = 1; size <= 17; ++size) {
            ASSERT_EQ(record_parse(c.input, size).text(), whole) << "read size " << size;
        }
        ASSERT_EQ(record_parse(c.input, 4096).text(), whole);
    }
}

INSTANTIATE_TEST_SUITE_P(Parser, TokenFixtures, ::testing::ValuesIn(kGroups),
                         [](const ::testing::TestParamInfo<Group> &info) { return info.param.name; });

std::string read_fixture(const std::string &name) {
    std::ifstream in(std::string(TAVLO_FIXTURES) + "/parser/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// CR LF line ends give the same tokens as LF line ends.
TEST(ParserDocuments, CrLfMatchesLf) {
    const std::string lf = read_fixture("mixed.md");
    std::string crlf;
    for (const char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    EXPECT_EQ(record_parse(crlf).text(), record_parse(lf).text());
}

}  // namespace
}  // namespace tavlo::test
