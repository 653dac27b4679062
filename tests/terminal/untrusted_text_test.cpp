// Document text never reaches the terminal as controls: every byte value,
// every C1 code point and malformed UTF-8, in every construct that shows
// document text, styled and boring, with and without hyperlinks, comes out
// as visible characters, and no text around it is lost. Hyperlink targets
// are percent-encoded. Deep quotes keep a narrow prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "output_safety.h"
#include "terminal_harness.h"

using namespace terminal_test;
using tavlo::test::strip_own_sequences;
using tavlo::test::terminal_output_fault;

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

std::string code_point(uint32_t code) {
    std::string s;
    if (code < 0x80) {
        s += static_cast<char>(code);
    } else if (code < 0x800) {
        s += static_cast<char>(0xC0 | (code >> 6));
        s += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (code >> 12));
        s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (code & 0x3F));
    }
    return s;
}

// What a reader sees for one hostile byte standing alone.
std::string shown_for_byte(int b) {
    if (b == '\t') return "\t";
    if (b == 0 || b >= 0x80) return kReplacement;
    if (b == 0x7F) return code_point(0x2421);
    return code_point(0x2400 + static_cast<uint32_t>(b));
}

struct Sample {
    std::string name;
    std::string bytes;  // placed between "X" and "Y"
    std::string shown;  // what must stand between them in the output
};

// Every byte that is a control or cannot stand alone in UTF-8 (line feed
// and CR excepted: they end lines, and the parser drops every CR), every C1
// code point, and malformed sequences.
std::vector<Sample> samples() {
    std::vector<Sample> all;
    for (int b = 0; b < 256; ++b) {
        if (b == '\n' || b == '\r' || (b >= 0x20 && b < 0x7F)) continue;
        all.push_back({"byte " + std::to_string(b), std::string(1, static_cast<char>(b)),
                       shown_for_byte(b)});
    }
    for (uint32_t c = 0x80; c <= 0x9F; ++c) {
        all.push_back({"C1 U+" + std::to_string(c), code_point(c), kReplacement});
    }
    const std::string r = kReplacement;
    all.push_back({"ESC sequence", "\x1b[2J", code_point(0x241B) + "[2J"});
    all.push_back({"OSC title", "\x1b]0;t\x07", code_point(0x241B) + "]0;t" + code_point(0x2407)});
    all.push_back({"overlong", "\xC0\xAF", r + r});
    all.push_back({"surrogate", "\xED\xA0\x80", r + r + r});
    all.push_back({"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r});
    all.push_back({"cut sequence", "\xE2\x82", r + r});
    all.push_back({"stray continuations", "\x80\xBF", r + r});
    return all;
}

struct Construct {
    const char *name;
    std::string before;
    std::string after;
    bool visible;  // the payload is shown (not only inside a hyperlink target)
    bool code = false;  // a tab is shown as the spaces to the next tab stop (code, labels)
    bool cell = false;  // a tab is a blank of the cell's text: one space
};

std::vector<Construct> constructs(bool osc8) {
    return {
        {"paragraph", "t ", " t\n", true},
        {"heading", "# t ", " t\n", true},
        {"emphasis", "*", "*\n", true},
        {"strong", "**", "**\n", true},
        {"code span", "`", "`\n", true},
        {"fenced code", "```\n", "\n```\n", true, true},
        {"indented code", "    ", "\n", true, true},
        {"link text", "[", "](u)\n", true},
        {"link destination", "[t](", ")\n", !osc8},
        {"autolink", "<http://h/", ">\n", true},
        {"list item", "- ", "\n", true},
        {"quote", "> ", "\n", true},
        {"quoted list item", "> 1. ", "\n", true},
        {"table cell", "| ", " | b |\n|---|---|\n| c | d |\n", true, false, true},
        {"chart label", "```tvl-horizontal-bar-chart\n", ", 3\nb, 5\n```\n", true, true},
        {"vertical chart label", "```tvl-vertical-bar-chart\n", ", 3\nb, 5\n```\n", false},
        {"tile chart label", "```tvl-tile-chart\n", ", 3\nb, 5\n```\n", false},
    };
}

}  // namespace

TEST(UntrustedText, NoControlReachesTheTerminalAndNoTextIsLost) {
    const std::vector<Sample> all = samples();
    for (bool boring : {false, true}) {
        for (bool osc8 : {false, true}) {
            Options options{120};
            options.boring = boring;
            options.osc8 = osc8;
            for (const Construct &c : constructs(osc8)) {
                for (const Sample &s : all) {
                    const std::string doc = c.before + "X" + s.bytes + "Y" + c.after;
                    const Output out = render_markdown(doc, options);
                    const std::string where = std::string(c.name) + ", " + s.name +
                                              (boring ? ", boring" : ", styled") +
                                              (osc8 ? ", hyperlinks" : "");
                    ASSERT_EQ(out.status, STATUS_OK) << where;
                    EXPECT_EQ(terminal_output_fault(out.bytes), "") << where << ": " << visible(out.bytes);
                    if (c.visible) {
                        // "X" stands in the first column of the code line or label.
                        std::string shown = s.shown;
                        if (s.bytes == "\t" && c.code) shown = "       ";
                        if (s.bytes == "\t" && c.cell) shown = " ";
                        EXPECT_NE(strip_own_sequences(out.bytes).find("X" + shown + "Y"), std::string::npos)
                            << where << ": " << visible(out.bytes);
                    }
                    // The same bytes whatever the reads.
                    EXPECT_EQ(render_markdown_reads(doc, 1, options).bytes, out.bytes) << where;
                }
            }
        }
    }
}

TEST(UntrustedText, HyperlinkTargetsArePercentEncodedAndEndOnlyWithTheLink) {
    struct Case {
        std::string markdown;
        std::string target;
    } cases[] = {
        {"[click](http://ok/\a\x1b]0;title\a)\n",
         "http://ok/%E2%90%87%E2%90%9B]0;title%E2%90%87"},
        {"[b](u\x1b\\\x1b[2J)\n", "u%E2%90%9B\\%E2%90%9B[2J"},
        {"[c](http://h/a b\xC3\xA9)\n", "http://h/a%20b%C3%A9"},
    };
    for (const Case &c : cases) {
        for (bool boring : {false, true}) {
            Options options{80};
            options.boring = boring;
            options.osc8 = true;
            const Output out = render_markdown(c.markdown, options);
            ASSERT_EQ(out.status, STATUS_OK);
            EXPECT_EQ(terminal_output_fault(out.bytes), "") << visible(out.bytes);
            const std::string start = "\x1b]8;;" + c.target + "\x1b\\";
            const std::string end = "\x1b]8;;\x1b\\";
            const std::size_t at = out.bytes.find(start);
            ASSERT_NE(at, std::string::npos) << visible(out.bytes);
            // One link: its start, then its end, and no other hyperlink
            // sequence.
            std::size_t sequences = 0;
            for (std::size_t i = out.bytes.find("\x1b]8;"); i != std::string::npos;
                 i = out.bytes.find("\x1b]8;", i + 1)) {
                ++sequences;
            }
            EXPECT_EQ(sequences, 2u) << visible(out.bytes);
            EXPECT_NE(out.bytes.find(end, at + start.size()), std::string::npos);
        }
    }
}

TEST(UntrustedText, LongHyperlinkTargetsAreWrittenWhole) {
    const std::string target(20000, '\x01');
    Options options{40};
    options.osc8 = true;
    const Output out = render_markdown("[a](" + target + ") b\n", options);
    ASSERT_EQ(out.status, STATUS_OK);
    std::string encoded;
    for (std::size_t i = 0; i < target.size(); ++i) encoded += "%E2%90%81";
    EXPECT_NE(out.bytes.find("\x1b]8;;" + encoded + "\x1b\\"), std::string::npos);
    EXPECT_EQ(terminal_output_fault(out.bytes), "");
}

TEST(UntrustedText, DeepQuotesKeepANarrowPrefixAndEveryWord) {
    std::string doc;
    for (int i = 0; i < 2000; ++i) doc += "> ";
    for (int i = 0; i < 2000; ++i) doc += i == 0 ? "w" : " w";
    doc += "\n";
    for (bool boring : {false, true}) {
        for (int width : {80, 20, 3}) {
            Options options{width};
            options.boring = boring;
            options.trace_pieces = true;
            const Output out = render_markdown(doc, options);
            ASSERT_EQ(out.status, STATUS_OK);
            EXPECT_LT(out.bytes.size(), 1000000u) << width;
            const std::string text = strip_own_sequences(out.bytes);
            EXPECT_EQ(std::count(text.begin(), text.end(), 'w'), 2000) << width;
            // Every line after the first is one compressed marker, then text.
            const std::string marker = boring ? ">\xC3\x97" "2000 " : "\x1b[90m>\xC3\x97" "2000\x1b[0m ";
            const std::size_t lines = static_cast<std::size_t>(std::count(out.bytes.begin(), out.bytes.end(), '\n'));
            const auto prefixes = static_cast<std::size_t>(
                std::count(out.writes.begin(), out.writes.end(), marker));
            EXPECT_EQ(prefixes, lines - 1) << width << ": each prefix in one write";
        }
    }
}

TEST(UntrustedText, QuotesWiderThanTheLineAreCompressed) {
    Options options{10};
    options.boring = true;
    // The line's depth is known before its first marker is drawn: no line
    // of uncompressed markers comes first.
    EXPECT_EQ(render_markdown("> > > > > > a b c d e f g\n", options).bytes,
              ">\xC3\x97" "6 a b c\n>\xC3\x97" "6 d e f\n>\xC3\x97" "6 g\n");
    // Five levels are still drawn in ten columns.
    EXPECT_EQ(render_markdown("> > > > > a b\n", options).bytes,
              "> > > > >\n> > > > > a\n> > > > > b\n");
    options.boring = false;
    options.trace_pieces = true;
    const Output out = render_markdown("> > > > > > a b c d e f g\n", options);
    EXPECT_NE(std::find(out.writes.begin(), out.writes.end(), "\x1b[90m>\xC3\x97" "6\x1b[0m "),
              out.writes.end());
}

// Delimiter runs that stay open across quote lines, lazy lines and blank
// quote lines are written later as text; they never land inside a
// character of several bytes, and every character is kept.
TEST(UntrustedText, OpenDelimiterRunsNeverSplitACharacter) {
    const std::string e = "\xC3\xA9";
    const std::string stars = std::string(22, '*');
    const std::string docs[] = {
        "> ite*****m\n> " + e + " x\n",
        "> - ite" + stars + "m\n>" + e + "   - nested\n",
        "> -e*****" + e + "**m\n> x\n> \n>" + e + e + "\n",
        "> - e" + stars + "\xD6\xD3**m\n>\xDE   - nested\n> \n>" + std::string(3, '\0') + " |\n",
    };
    for (const std::string &doc : docs) {
        for (bool boring : {false, true}) {
            Options options{60};
            options.boring = boring;
            const Output out = render_markdown(doc, options);
            ASSERT_EQ(out.status, STATUS_OK);
            EXPECT_EQ(terminal_output_fault(out.bytes), "") << visible(out.bytes);
            std::size_t in = 0;
            std::size_t shown = 0;
            for (std::size_t i = doc.find(e); i != std::string::npos; i = doc.find(e, i + 1)) ++in;
            for (std::size_t i = out.bytes.find(e); i != std::string::npos;
                 i = out.bytes.find(e, i + 1)) {
                ++shown;
            }
            EXPECT_EQ(shown, in) << visible(out.bytes);
            EXPECT_EQ(render_markdown_reads(doc, 1, options).bytes, out.bytes);
        }
    }
}
