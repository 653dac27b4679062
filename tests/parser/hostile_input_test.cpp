// Hostile and random input: the parser never rejects input, never crashes,
// stays linear and gives the same tokens for any split into reads.
#include <gtest/gtest.h>

#include <random>

#include "parser_test_util.h"

namespace tavlo::test {
namespace {

// Counts tokens without storing them: some inputs give millions.
struct CountingRenderer {
    // The hooks below reach the counter by casting the Renderer pointer they receive, which is the
    // address of this first member, so renderer must stay first.
    Renderer renderer{};
    std::size_t tokens = 0;
    std::size_t text_bytes = 0;
    int32_t last_kind = -1;
    bool finished = false;

    CountingRenderer() {
        // Each token is counted and its kind is kept, so the caller can check that the last one
        // was TOKEN_DOCUMENT_END. A token that claims bytes but carries no text is answered with
        // STATUS_INVALID_ARGUMENT.
        renderer.write_token = [](Renderer *r, const token *tok, const Sink *) -> Status {
            auto *self = reinterpret_cast<CountingRenderer *>(r);
            ++self->tokens;
            self->last_kind = tok->kind;
            if (tok->length > 0 && tok->text == nullptr) return STATUS_INVALID_ARGUMENT;
            self->text_bytes += tok->length;
            return STATUS_OK;
        };
        renderer.finish = [](Renderer *r, const Sink *) -> Status {
            reinterpret_cast<CountingRenderer *>(r)->finished = true;
            return STATUS_OK;
        };
    }
};

// Feeds input through a ChunkedSource in reads of read_size bytes and checks three outcomes for
// every hostile input: status OK, TOKEN_DOCUMENT_END as the last token, and a call to finish. A
// failed ASSERT returns from this function at once.
void expect_parses(const std::string &input, std::size_t read_size = 0) {
    Parser *parser = nullptr;
    ASSERT_EQ(create_parser(nullptr, &parser), STATUS_OK);
    CountingRenderer counter;
    ChunkedSource chunks{input, read_size};
    const Source source = chunks.source();
    const Sink sink = discard_sink();
    EXPECT_EQ(parser->parse(parser, &source, &counter.renderer, &sink), STATUS_OK);
    EXPECT_EQ(counter.last_kind, TOKEN_DOCUMENT_END);
    EXPECT_TRUE(counter.finished);
    parser->destroy(parser);
}

std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(HostileInput, LongRunsOfMarkupFinish) {
    // Each input pushes one construct to an extreme: 100,000 copies of a marker, 50,000 quote or
    // list levels, or 2 MiB of a single byte.
    expect_parses(std::string(100000, '['));
    expect_parses(std::string(100000, '>'));
    expect_parses(std::string(100000, '`'));
    expect_parses(std::string(100000, '#'));
    expect_parses(std::string(100000, '-'));
    expect_parses(std::string(100000, ' ') + "x");
    expect_parses(repeat("> ", 50000) + "x\n" + repeat("> ", 50000) + "\n");
    expect_parses(repeat("- ", 50000) + "x\n");
    expect_parses(repeat("1. ", 30000) + "x\n");
    expect_parses(repeat(">\n", 50000));
    expect_parses(repeat("```\n", 50000));
    expect_parses(repeat("```tvl-bar-chart\n> a: 1\n", 20000));
    expect_parses(std::string(2 * 1024 * 1024, 'a'));
    expect_parses(std::string(2 * 1024 * 1024, '\n'));
    expect_parses(std::string(2 * 1024 * 1024, '\r'));
}

TEST(HostileInput, DeepListNestingFinishes) {
    std::string input;
    // Line n is indented 2n spaces, so the last of the 3000 items starts after 5998 spaces. The
    // second document puts n quote markers before a task item instead.
    for (std::size_t level = 0; level < 3000; ++level) input += std::string(2 * level, ' ') + "- item\n";
    expect_parses(input);
    std::string quoted;
    for (std::size_t level = 0; level < 3000; ++level) quoted += repeat("> ", level) + "- [x] item\n";
    expect_parses(quoted);
}

TEST(HostileInput, ChartBodyGrowsWithTheInput) {
    const std::string body = "```tvl-bar-chart\n" + repeat("label: 12345\n", 200000);
    const RecordedParse parse = record_parse(body);
    ASSERT_EQ(parse.status, STATUS_OK);
    ASSERT_EQ(parse.lines.size(), 3u);
    // The unclosed chart takes all 200,000 body lines. The expected length is the 10 characters of
    // CHART "" 1 plus 14 for each 13-byte source line, which is 2,800,010 in all.
    EXPECT_EQ(parse.lines[0].size(), std::string("CHART \"\" 1").size() + 200000 * 14);
}

std::string random_bytes(std::mt19937 &random, std::size_t length, std::string_view alphabet) {
    std::string out(length, '\0');
    // An empty alphabet means any byte value from 0 to 255.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.empty() ? 255 : alphabet.size() - 1);
    for (char &c : out) c = alphabet.empty() ? static_cast<char>(pick(random)) : alphabet[pick(random)];
    return out;
}

// Markup-heavy random documents exercise every rule; any split of the input
// gives the same tokens.
TEST(HostileInput, RandomDocumentsAreSplitInvariant) {
    // A fixed seed makes every round repeat exactly. The newline appears several times in the
    // alphabet, so it is drawn more often than the other characters.
    std::mt19937 random(20261215);
    const std::string_view alphabet = "-*+_>#`[]x.)1234567890 \t\n\n\n\r abc:=,tvl-bar-chart\xEF\xBB\xBF;";
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::string input = random_bytes(random, 3000, alphabet);
        // Rounds 0, 4, 8 and so on open with front matter, and rounds 1, 5, 9 and so on open with
        // a chart fence, so the random text also lands inside those blocks.
        if (round % 4 == 0) input = "---\nk: v\n" + input;
        if (round % 4 == 1) input = "```tvl-bar-chart\n" + input;
        const RecordedParse whole = record_parse(input);
        ASSERT_EQ(whole.status, STATUS_OK);
        // The parse of the whole input, read with the default size, is the reference for reads of
        // 1, 2, 3, 7 and 64 bytes.
        for (std::size_t size : {1, 2, 3, 7, 64}) {
            ASSERT_EQ(record_parse(input, size).text(), whole.text()) << "read size " << size;
        }
    }
}

TEST(HostileInput, RandomBytesFinish) {
    std::mt19937 random(7);
    expect_parses(random_bytes(random, 1 << 20, ""));
    // The second megabyte is drawn only from marker characters and is fed one byte per read.
    expect_parses(random_bytes(random, 1 << 20, "-*>#` \n\t[]1."), 1);
}

}  // namespace
}  // namespace tavlo::test
