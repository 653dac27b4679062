// Odd and hostile input: very long words, deep quotes, long blank runs,
// every byte value. Rendering must finish, keep the text and not write per
// character.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "terminal_harness.h"

using namespace terminal_test;

namespace {

std::string without(const std::string &s, const std::string &drop) {
    std::string out;
    for (char c : s) {
        if (drop.find(c) == std::string::npos) out += c;
    }
    return out;
}

}  // namespace

TEST(HostileInput, LongWordIsCutByLinesNotWrittenPerCharacter) {
    const std::string word(1 << 20, 'w');
    Options options{20};
    options.boring = true;
    const Output out = render_tokens(Tokens{tok(TOKEN_TEXT, word)}, options);
    ASSERT_EQ(out.status, STATUS_OK);
    EXPECT_EQ(without(out.bytes, "\n"), word);
    const auto lines = static_cast<std::size_t>(std::count(out.bytes.begin(), out.bytes.end(), '\n'));
    EXPECT_EQ(lines, (word.size() + 19) / 20);
    EXPECT_LE(out.writes.size(), 3 * lines);
}

TEST(HostileInput, LongCodeLineAndLongQuotedWord) {
    const std::string line(1 << 18, 'c');
    Options options{30};
    options.boring = true;
    Output out = render_markdown("```\n" + line + "\n```\n\n> " + line + "\n", options);
    ASSERT_EQ(out.status, STATUS_OK);
    // The code line is shortened to one line; the quoted word is kept whole.
    EXPECT_NE(out.bytes.find(std::string(29, 'c') + "\xE2\x80\xA6\n"), std::string::npos);
    EXPECT_EQ(std::count(out.bytes.begin(), out.bytes.end(), 'c'),
              static_cast<long>(29 + line.size()));
}

TEST(HostileInput, DeepQuotesBlankRunsAndEveryByte) {
    std::string doc(200, '>');
    doc += " deep\n\n";
    doc += "a" + std::string(10000, ' ') + "b\n\n";
    for (int i = 1; i < 256; ++i) doc += static_cast<char>(i);
    doc += "\n\n";
    for (int i = 0; i < 40; ++i) doc += std::string(static_cast<std::size_t>(2 * i), ' ') + "- x\n";
    for (int width : {80, 7, 1}) {
        for (bool boring : {false, true}) {
            Options options{width};
            options.boring = boring;
            const Output out = render_markdown(doc, options);
            ASSERT_EQ(out.status, STATUS_OK) << width;
            if (width > 1) {
                EXPECT_NE(out.bytes.find("deep"), std::string::npos);
            }
            for (std::size_t r : {1u, 3u}) {
                EXPECT_EQ(render_markdown_reads(doc, r, options).bytes, out.bytes) << width;
            }
        }
    }
}

TEST(HostileInput, PiecesLargerThanTheScratchBufferAtHugeWidths) {
    // Table cells are rendered at a width of 1000000000 columns: a word or a
    // code line longer than the emission buffer must still be written.
    const std::string word(20000, 'w');
    for (bool boring : {false, true}) {
        Options options{1000000000};
        options.boring = boring;
        Output out = render_markdown("a " + word + " b\n\n> q " + word + "\n\n```\n" + word + "\n```\n",
                                     options);
        ASSERT_EQ(out.status, STATUS_OK);
        EXPECT_EQ(std::count(out.bytes.begin(), out.bytes.end(), 'w'), 3 * 20000L);
        options.theme = "dracula";
        out = render_markdown("> q " + word + "\n", options);
        ASSERT_EQ(out.status, STATUS_OK);
        EXPECT_EQ(std::count(out.bytes.begin(), out.bytes.end(), 'w'), 20000L);
    }
}
