// Which container a line belongs to, as real documents need it: a fence
// inside a nested item closes at that item's content, an indented line
// goes on with an open paragraph, a fence left of a list ends the list.
// Each case is rendered whole and read one byte at a time; then nesting far
// deeper than any document, whose cost must stay in proportion to its size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal_harness.h"

using namespace terminal_test;

namespace {

struct Case {
    const char *name;
    std::string markdown;
    std::string expected;  // boring output at width 60
};

Options boring60() {
    Options options{60};
    options.boring = true;
    return options;
}

const std::vector<Case> &cases() {
    const std::string d20 = [] {
        std::string markers;
        for (int level = 0; level < 20; ++level) markers += "> ";
        return markers;
    }();
    static const std::vector<Case> table = {
        // The fence stands at the content of item "b", not of the innermost
        // item: its closing line closes it, and the list goes on.
        {"fence_in_a_nested_item",
         "- a\n  - b\n    - c\n    ```\n    code\n    ```\n    - d\n\nA paragraph after the list.\n\n"
         "## Heading\n",
         "- a\n  - b\n    - c\n      code\n\n    - d\n\nA paragraph after the list.\n\n## Heading\n"},
        {"fence_in_an_outer_item_of_an_ordered_list",
         "1. one\n   - inner\n   ```\n   x\n   ```\n2. two\n",
         "1. one\n\n   - inner\n     x\n\n2. two\n"},
        // Indented code never interrupts a paragraph.
        {"indented_line_continues_a_paragraph", "A paragraph line\n    that continues indented.\n",
         "A paragraph line that continues indented.\n"},
        {"indented_line_continues_a_quoted_paragraph", "> A quoted line\n>     that goes on.\n",
         "> A quoted line that goes on.\n"},
        {"indented_line_continues_a_nested_item",
         "- top\n  - nested item\n        continuation `code`\n  - next\n",
         "- top\n  - nested item continuation code\n  - next\n"},
        {"indented_code_after_a_blank_line", "A paragraph.\n\n    code\n",
         "A paragraph.\n\ncode\n"},
        {"paragraph_of_a_middle_item_is_not_code", "- a\n  - b\n\n    - c\n\n    after\n",
         "- a\n  - b\n\n    - c\n\n      after\n"},
        {"paragraph_and_fence_of_an_outer_item", "- a\n\n  - b\n\n  after in a\n\n  ```\n  x\n  ```\n",
         "- a\n\n  - b\n\n    after in a\n\n    x\n"},
        {"fence_on_the_marker_line", "- ```\n  code\n  ```\n- next\n", "-\n  code\n\n- next\n"},
        // A row is quoted as its table is.
        {"quote_line_after_a_table",
         "| a | b |\n|---|---|\n> > > | c | d |\n",
         "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\xAC\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80"
         "\xE2\x94\x90\n\xE2\x94\x82 a \xE2\x94\x82 b \xE2\x94\x82\n\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80"
         "\xE2\x94\x80\xE2\x94\xBC\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\xA4\n\xE2\x94\x94\xE2\x94\x80"
         "\xE2\x94\x80\xE2\x94\x80\xE2\x94\xB4\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x98\n> > > | c | d |\n"},
        // A task box is content: the item's lines are indented to the box.
        {"continuation_of_a_nested_task_item",
         "- top\n  - [ ] nested task item\n    continuation `code`\n  - next\n",
         "- top\n  - [ ] nested task item continuation code\n  - next\n"},
        {"paragraph_after_a_blank_line_in_a_task_item", "- [ ] task\n\n  more\n",
         "- [ ] task\n\n      more\n"},
        // A fence that is not indented to the item's content ends the list.
        {"fence_after_an_item", "* item text\n```\nplain code\n```\n",
         "- item text\n\nplain code\n"},
        {"fence_after_a_blank_line_in_a_list", "- item\n\n```\ncode\n```\nafter\n",
         "- item\n\ncode\n\nafter\n"},
        {"fence_indented_into_the_item_stays_in_it", "- item\n  ```\n  code\n  ```\n- next\n",
         "- item\n  code\n\n- next\n"},
        // Indented code inside an item belongs to it, and its lines are
        // indented from the item's content.
        {"indented_code_in_an_item", "- item\n\n      code\n      more\n\n  para\n- next\n",
         "- item\n\n  code\n  more\n\n  para\n- next\n"},
        {"indented_code_in_an_ordered_item_keeps_its_own_indentation",
         "2. item\n\n         code\n           more\n", "2. item\n\n     code\n       more\n"},
        // A tab indents to the next multiple of four columns.
        {"tab_indented_code", "text\n\n\tcode\n\tmore\n\nafter\n", "text\n\ncode\nmore\n\nafter\n"},
        // Fences shown inside code: a block opened by four backticks holds a
        // three-backtick fence.
        // Nested quotes keep their depth: a paragraph's lines join at every
        // depth, a quote goes on after a blank line as deep as it was, and
        // an empty quoted line (mail quoting) is drawn with all its markers.
        {"nested_quote_lines_join", "> > two\n> > three\n", "> > two three\n"},
        {"nested_quote_after_a_blank_line", "> > one\n\n> > two\n> > three\n",
         "> > one\n\n> > two three\n"},
        {"empty_nested_quote_line", "> > > one\n> > >\n> > > two\n", "> > > one\n> > >\n> > > two\n"},
        {"empty_nested_quote_line_with_a_trailing_space", "> > > one\n> > > \n> > > two\n",
         "> > > one\n> > >\n> > > two\n"},
        {"lazy_lines_of_a_nested_quote", "> > > one\n> > > two\n> three\nfour\n",
         "> > > one two three four\n"},
        // Deeper than a line can draw: every line of the quote, the empty
        // one too, is one compressed prefix, and nothing comes before it.
        {"empty_quoted_line_deeper_than_sixteen_levels",
         d20 + "one\n" + d20 + "\n" + d20 + "two\n",
         ">\xC3\x97" "20 one\n>\xC3\x97" "20\n>\xC3\x97" "20 two\n"},
        {"empty_quoted_line_deeper_than_sixteen_levels_with_a_trailing_space",
         d20 + "one\n" + d20 + " \n" + d20 + "two\n",
         ">\xC3\x97" "20 one\n>\xC3\x97" "20\n>\xC3\x97" "20 two\n"},
        {"quote_deeper_than_sixteen_levels_after_a_blank_line", d20 + "one\n\n" + d20 + "two\n",
         ">\xC3\x97" "20 one\n\n>\xC3\x97" "20 two\n"},
        // A line's quote markers are taken in one step where nothing else
        // can decide on them: lazy lines and items inside the quote are
        // still seen as the markers end.
        {"lazy_continuation_of_a_deep_quote", "> > > a\nlazy words\n> > b\n", "> > > a lazy words b\n"},
        // Levels re-opened for an empty quote line are drawn before they
        // close, even right after the levels of the line before closed.
        {"empty_quote_line_between_two_quoted_lines", "> > a\n> >\n> > b\n", "> > a\n> >\n> > b\n"},
        {"list_items_inside_quotes", "> - a\n> - b\n>   more\n> > 1. one\n> > 2. two\n",
         "> - a\n> - b more\n> > 1. one\n> > 2. two\n"},
        {"fence_inside_a_longer_fence", "````md\n```js\nx\n```\n````\nafter\n",
         "```js\nx\n```\n\nafter\n"},
    };
    return table;
}

TEST(BlockStructure, RendersExactly) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const Output out = render_markdown(c.markdown, boring60());
        ASSERT_EQ(out.status, STATUS_OK);
        EXPECT_EQ(visible(out.bytes), visible(c.expected));
    }
}

TEST(BlockStructure, SameForOneByteReads) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const Output whole = render_markdown(c.markdown, boring60());
        for (const bool styled : {false, true}) {
            Options options = boring60();
            options.boring = !styled;
            const Output all = render_markdown(c.markdown, options);
            const Output split = render_markdown_reads(c.markdown, 1, options);
            ASSERT_EQ(split.status, STATUS_OK);
            EXPECT_EQ(visible(split.bytes), visible(all.bytes)) << (styled ? "styled" : "boring");
        }
    }
}

// Nesting thousands of levels deep, and lines that start with a long run of
// blanks, quote markers or tabs: every line is looked at a bounded number of
// times. The suite's time limit on this program turns a return to quadratic
// work into a failure.
TEST(BlockStructure, HostileDeepNestingAndLongLineStarts) {
    std::string deep;
    for (int level = 0; level < 3000; ++level) deep += std::string(2 * level, ' ') + "- item\n";
    deep += "x\n";
    const std::vector<std::string> documents = {
        deep,
        std::string(200000, ' ') + "x\n",
        std::string(200000, '\t') + "x\n",
        std::string(100000, '>') + "x\n",
        "> " + std::string(50000, '>') + " x\n",
    };
    for (const std::string &markdown : documents) {
        const Output out = render_markdown(markdown, boring60());
        ASSERT_EQ(out.status, STATUS_OK);
        EXPECT_NE(out.bytes.find('x'), std::string::npos);
    }
}

}  // namespace
