/*
 * Tables of token-stream cases for the library's Markdown parser, one table per area: general
 * streams, front matter, leaf blocks, lists, quotes and fenced code. Each accessor builds its
 * vector once, in a function-local static, and returns a reference to it, so every caller sees the
 * same cases for the whole run. A case is a name, an input document and the expected tokens, one
 * per line, each with its text in quotes or its number. An empty expectation, as for an empty
 * document or one that is all front matter, means the parser emits nothing.
 */
#include "token_cases.h"

namespace tavlo::test {

// General streams across constructs, with the conventions the other tables rely on. Every bullet
// comes out as "-", while an ordered marker keeps its delimiter. Item text ends with LINE_BREAK
// -1, and a hard break gives LINE_BREAK 0. A soft line end is followed by SPACE " " when the next
// line goes on. CRLF input gives the same tokens as LF input.
const std::vector<TokenCase> &token_stream_cases() {
    // The LIST_ITEM number is the quote depth around the item: "> - a" gives 1. Inside a quote,
    // ITEM_END follows QUOTE_END. QUOTE_START carries 0 for a line with content and 1 for a marker
    // with nothing after it. Trailing blanks vanish. Each inner blank between words is its own
    // SPACE token, so "a \t b" yields three of them.
    static const std::vector<TokenCase> cases = {
        {"bullet_list", "- a\n- b\n", R"T(
            LIST_ITEM "-" 0
            TEXT "a"
            LINE_BREAK -1
            ITEM_END
            LIST_ITEM "-" 0
            TEXT "b"
            LINE_BREAK -1
            ITEM_END)T"},
        {"quote_with_empty_line", "> a\n>\n> b\n", R"T(
            QUOTE_START 0
            TEXT "a"
            QUOTE_END
            QUOTE_START 1
            QUOTE_END
            QUOTE_START 0
            TEXT "b"
            QUOTE_END)T"},
        {"heading_level_two", "## Hi there\n", R"T(
            HEADING_START 2
            BYTES "Hi there"
            HEADING_END 2)T"},
        {"empty_document", "", ""},
        {"last_heading_without_newline", "# T", R"T(
            HEADING_START 1
            TEXT "T"
            HEADING_END 1)T"},
        {"last_quote_without_newline", "> q", R"T(
            QUOTE_START 0
            TEXT "q"
            QUOTE_END)T"},
        {"last_item_without_newline", "- i", R"T(
            LIST_ITEM "-" 0
            TEXT "i"
            LINE_BREAK -1
            ITEM_END)T"},
        {"every_bullet_is_dash", "* a\n+ b\n", R"T(
            LIST_ITEM "-" 0
            TEXT "a"
            LINE_BREAK -1
            ITEM_END
            LIST_ITEM "-" 0
            TEXT "b"
            LINE_BREAK -1
            ITEM_END)T"},
        {"ordered_keeps_delimiter", "1) a\n", R"T(
            LIST_ITEM "1)" 0
            TEXT "a"
            LINE_BREAK -1
            ITEM_END)T"},
        {"soft_break", "one\ntwo\n", R"T(
            BYTES "one"
            SOFT_LINE_END
            SPACE " "
            BYTES "two"
            SOFT_LINE_END)T"},
        {"hard_break", "a  \nb\n", R"T(
            TEXT "a"
            LINE_BREAK 0
            TEXT "b"
            SOFT_LINE_END)T"},
        {"paragraphs", "a\n\nb\n", R"T(
            TEXT "a"
            SOFT_LINE_END
            PARAGRAPH_END
            TEXT "b"
            SOFT_LINE_END)T"},
        {"blank_after_hard_break", "a  \n\nb\n", R"T(
            TEXT "a"
            LINE_BREAK 0
            LINE_BREAK 0
            TEXT "b"
            SOFT_LINE_END)T"},
        {"trailing_blanks_dropped", "a \t\n", R"T(
            TEXT "a"
            SOFT_LINE_END)T"},
        {"inner_blanks_each_a_token", "a \t b\n", R"T(
            TEXT "a"
            SPACE " "
            SPACE "\t"
            SPACE " "
            TEXT "b"
            SOFT_LINE_END)T"},
        {"crlf_lines", "a\r\nb\r\n\r\nc\r\n", R"T(
            TEXT "a"
            SOFT_LINE_END
            SPACE " "
            TEXT "b"
            SOFT_LINE_END
            PARAGRAPH_END
            TEXT "c"
            SOFT_LINE_END)T"},
        {"crlf_hard_break", "a  \r\nb\r\n", R"T(
            TEXT "a"
            LINE_BREAK 0
            TEXT "b"
            SOFT_LINE_END)T"},
        {"item_param_is_quote_depth", "> - a\n", R"T(
            QUOTE_START 0
            LIST_ITEM "-" 1
            TEXT "a"
            LINE_BREAK -1
            QUOTE_END
            ITEM_END)T"},
    };
    return cases;
}

// Front matter is dropped entirely when its opening line is "---", "+++" or ";;;", possibly padded
// with blanks. It must be followed by a line that looks like a key, a "[section]" line or a "{"
// line, and then by a closing line equal to the opening one. When any of these fails, the lines
// are read as ordinary Markdown instead.
const std::vector<TokenCase> &front_matter_cases() {
    // The fallbacks follow from the rule. "---" with no closing line, a blank first line, four
    // dashes, or a second line like "plain" or ":a" all give RULE tokens and text. In "---\na:
    // b\n+++\n---\nz", the "+++" does not close the block, so only "z" remains. A byte order mark
    // is dropped only together with front matter; before ordinary text it comes out as three TEXT
    // bytes.
    static const std::vector<TokenCase> cases = {
        {"yaml", "---\ntitle: x\n---\n# H\n", R"T(
            HEADING_START 1
            TEXT "H"
            HEADING_END 1)T"},
        {"toml_section_line", "+++\n[section]\n+++\npara\n", R"T(
            BYTES "para"
            SOFT_LINE_END)T"},
        {"semicolons_brace_line", ";;;\n{\n;;;\nx\n", R"T(
            TEXT "x"
            SOFT_LINE_END)T"},
        {"second_line_without_key_gives_rules", "---\n---\n", R"T(
            RULE
            RULE)T"},
        {"blank_line_first_disables", "\n---\na: b\n---\n", R"T(
            PARAGRAPH_END
            RULE
            BYTES "a: b"
            SOFT_LINE_END
            RULE)T"},
        {"padded_delimiters_and_crlf", "  ---  \r\ntitle: x\r\n---\r\nbody\n", R"T(
            BYTES "body"
            SOFT_LINE_END)T"},
        {"no_closing_line", "---\na: b\nc\n", R"T(
            RULE
            BYTES "a: b"
            SOFT_LINE_END
            SPACE " "
            TEXT "c"
            SOFT_LINE_END)T"},
        {"nothing_after_front_matter", "---\na: b\n---", ""},
        {"byte_order_mark_dropped_with_front_matter", "\xEF\xBB\xBF---\na: b\n---\nx\n", R"T(
            TEXT "x"
            SOFT_LINE_END)T"},
        {"byte_order_mark_kept_without_front_matter", "\xEF\xBB\xBFhi\n", R"T(
            TEXT "\xEF"
            TEXT "\xBB"
            TEXT "\xBF"
            BYTES "hi"
            SOFT_LINE_END)T"},
        {"second_line_plain_text", "---\nplain\n---\n", R"T(
            RULE
            BYTES "plain"
            SOFT_LINE_END
            RULE)T"},
        {"key_mark_must_follow_first_byte", "---\n:a\n---\n", R"T(
            RULE
            BYTES ":a"
            SOFT_LINE_END
            RULE)T"},
        {"four_dashes_are_no_delimiter", "----\na: b\n----\n", R"T(
            RULE
            BYTES "a: b"
            SOFT_LINE_END
            RULE)T"},
        {"closing_line_matches_opening", "---\na: b\n+++\n---\nz\n", R"T(
            TEXT "z"
            SOFT_LINE_END)T"},
    };
    return cases;
}

// Leaf blocks: thematic breaks, ATX headings and indented code. These include the limits where a
// line stops qualifying, such as a trailing blank after "---", seven hashes, or a tab or letter
// right after "#". They also cover how blank lines around indented code are settled only once the
// following line arrives.
const std::vector<TokenCase> &block_cases() {
    // The table is filled by a lambda because three cases need inputs and expectations assembled
    // from repeated characters. Those are appended after the literal list, so they come last in
    // the table.
    static const std::vector<TokenCase> cases = [] {
        // Contrasting pairs sit side by side. "para\n\n    code" opens code after PARAGRAPH_END,
        // but without the blank line the indented text joins the paragraph. One tab reaches column
        // 4 and is enough for code. Three leading blanks still give text. A line of 300 blanks
        // counts as blank, so it ends the paragraph like an empty line.
        std::vector<TokenCase> c = {
            {"rule_dashes", "---\n", "RULE"},
            {"rule_stars", "***\n", "RULE"},
            {"rule_underscores", "___\n", "RULE"},
            {"rule_indented", "  ***\n", "RULE"},
            {"rule_with_trailing_space_is_text", "--- \n", R"T(TEXT "--- "
SOFT_LINE_END)T"},
            {"spaced_dashes_are_an_item", "- - -\n", R"T(
                LIST_ITEM "-" 0
                TEXT "- -"
                LINE_BREAK -1
                ITEM_END)T"},
            {"two_stars_are_text", "**\n", R"T(TEXT "**"
SOFT_LINE_END)T"},
            {"dashes_then_letter", "---a\n", R"T(TEXT "---a"
SOFT_LINE_END)T"},
            {"rule_after_paragraph_line", "para\n---\n", R"T(
                BYTES "para"
                SOFT_LINE_END
                RULE)T"},
            {"hash_then_letter", "#a\n", R"T(TEXT "#a"
SOFT_LINE_END)T"},
            {"hash_then_tab", "#\tx\n", R"T(
                TEXT "#\t"
                TEXT "x"
                SOFT_LINE_END)T"},
            {"seven_hashes", "#######\n", R"T(TEXT "#######"
SOFT_LINE_END)T"},
            {"empty_heading", "# \n", R"T(
                HEADING_START 1
                HEADING_END 1)T"},
            {"lone_hash", "#\n", R"T(TEXT "#"
SOFT_LINE_END)T"},
            // A line held to its end, because its last byte could still have
            // made it a heading or an item, is text like a line decided
            // earlier: its leading blanks dropped, in an open item after
            // the item's soft break.
            {"lone_hash_with_leading_blanks", "  #\n", R"T(TEXT "#"
SOFT_LINE_END)T"},
            {"lone_hash_continues_item", "- a\n#\n", R"T(
                LIST_ITEM "-" 0
                TEXT "a"
                LINE_BREAK -1
                SPACE " "
                TEXT "#"
                SOFT_LINE_END
                ITEM_END)T"},
            {"lone_dash_continues_item", "- a\n-\n", R"T(
                LIST_ITEM "-" 0
                TEXT "a"
                LINE_BREAK -1
                SPACE " "
                TEXT "-"
                SOFT_LINE_END
                ITEM_END)T"},
            {"level_six", "###### six\n", R"T(
                HEADING_START 6
                BYTES "six"
                HEADING_END 6)T"},
            {"heading_with_leading_blanks", "   # h\n", R"T(
                HEADING_START 1
                TEXT "h"
                HEADING_END 1)T"},
            // Indented code never interrupts a paragraph: the line goes on
            // with the paragraph's text, its indentation dropped, and what
            // would start a rule or a heading is text there.
            {"indented_line_continues_paragraph", "para\n    code\n", R"T(
                BYTES "para"
                SOFT_LINE_END
                SPACE " "
                TEXT "c"
                BYTES "ode"
                SOFT_LINE_END)T"},
            {"indented_rule_and_heading_continue_paragraph", "para\n    ***\n    # x\n", R"T(
                BYTES "para"
                SOFT_LINE_END
                SPACE " "
                TEXT "*"
                BYTES "**"
                SOFT_LINE_END
                SPACE " "
                TEXT "#"
                BYTES " x"
                SOFT_LINE_END)T"},
            {"indented_code_after_blank_line", "para\n\n    code\n", R"T(
                BYTES "para"
                SOFT_LINE_END
                PARAGRAPH_END
                CODE_START
                CODE_BYTES "code"
                LINE_BREAK 0)T"},
            {"four_tabs_are_code", "\t\t\t\tx\n", R"T(
                CODE_START
                CODE_TEXT "\t\t\tx"
                LINE_BREAK 0)T"},
            // A tab indents to the next multiple of four columns: one is
            // enough for code, and the code keeps what lies past column 4.
            {"one_tab_is_code", "\tx\n", R"T(
                CODE_START
                CODE_TEXT "x"
                LINE_BREAK 0)T"},
            {"blanks_and_a_tab_are_code", "  \tx\n\t\ty\n", R"T(
                CODE_START
                CODE_TEXT "x"
                LINE_BREAK 0
                CODE_TEXT "\ty"
                LINE_BREAK 0)T"},
            // Blank lines inside indented code wait for the next line: code
            // goes on past them, anything else ends the block before them.
            {"blank_lines_inside_indented_code", "    one\n\n\n    two\n", R"T(
                CODE_START
                CODE_BYTES "one"
                LINE_BREAK 0
                LINE_BREAK 0
                LINE_BREAK 0
                CODE_BYTES "two"
                LINE_BREAK 0)T"},
            {"blank_lines_after_indented_code", "    one\n\n\nafter\n", R"T(
                CODE_START
                CODE_BYTES "one"
                LINE_BREAK 0
                CODE_END
                PARAGRAPH_END
                PARAGRAPH_END
                BYTES "after"
                SOFT_LINE_END)T"},
            {"three_blanks_are_text", "   x\n", R"T(TEXT "x"
SOFT_LINE_END)T"},
            {"three_blank_lines", "a\n\n\n\nb\n", R"T(
                TEXT "a"
                SOFT_LINE_END
                PARAGRAPH_END
                PARAGRAPH_END
                PARAGRAPH_END
                TEXT "b"
                SOFT_LINE_END)T"},
            {"indented_code_block_ends_at_blank", "    a\n    b\n\nc\n", R"T(
                CODE_START
                CODE_TEXT "a"
                LINE_BREAK 0
                CODE_TEXT "b"
                LINE_BREAK 0
                CODE_END
                PARAGRAPH_END
                TEXT "c"
                SOFT_LINE_END)T"},
            {"indented_code_ends_at_text", "    a\nb\n", R"T(
                CODE_START
                CODE_TEXT "a"
                LINE_BREAK 0
                CODE_END
                TEXT "b"
                SOFT_LINE_END)T"},
            {"digits_without_delimiter", "2024 was\n", R"T(
                TEXT "2024 "
                BYTES "was"
                SOFT_LINE_END)T"},
            {"long_blank_line_is_blank", "a\n" + std::string(300, ' ') + "\nb\n", R"T(
                TEXT "a"
                SOFT_LINE_END
                PARAGRAPH_END
                TEXT "b"
                SOFT_LINE_END)T"},
        };
        // A line head holds 256 bytes: the rest of a long dash line follows
        // byte by byte.
        std::string dashes = "TEXT \"" + std::string(256, '-') + "\"\n";
        // Worked count: the 300-dash line gives one TEXT of 256 dashes, then 300 - 256 = 44
        // single-dash TEXT tokens.
        for (int i = 0; i < 44; ++i) dashes += "TEXT \"-\"\n";
        // The listing ends with the line's SOFT_LINE_END after the last single dash.
        dashes += "SOFT_LINE_END";
        // A full head after a hard break in an item has no room for the
        // item's indentation.
        c.push_back({"full_head_after_item_hard_break", "- a  \n" + std::string(255, '*') + "x\n",
                     "LIST_ITEM \"-\" 0\nTEXT \"a  \"\nLINE_BREAK 0\nTEXT \"" + std::string(255, '*') +
                         "x\"\nSOFT_LINE_END\nITEM_END"});
        // Although the line holds only dashes, like the "---" rule case, the expectation built
        // above contains no RULE token: past the 256-byte head, it is text.
        c.push_back({"three_hundred_dashes", std::string(300, '-') + "\n", dashes});
        // At most 64 blanks are held back; the 65th sends them on.
        c.push_back({"seventy_blanks", std::string("a").append(70, ' ').append("b\n"),
                     "BYTES \"a" + std::string(70, ' ') + "b\"\nSOFT_LINE_END"});
        // The full-head case uses 255 stars plus "x", exactly 256 bytes. The blanks case uses 70,
        // which is over the limit of 64, so the whole line arrives as one BYTES token.
        return c;
    }();
    return cases;
}

// Lists: continuation and lazy lines, nesting, numbering, task boxes and what ends an item.
// Ordered numbers are renumbered from the first item, so "5." comes out as "3.". After a blank
// line, "3)" continues as "4)" but keeps its own delimiter. Up to 30 digits make a marker; 31 make
// text. Leading zeros are dropped.
const std::vector<TokenCase> &list_cases() {
    // A nested item's marker token carries its indentation, such as "  -". A marker indented four
    // blanks still nests, with "  -". A bullet under an ordered item nests, but an ordered item
    // under a bullet first closes the outer item. A task box is recognised only on a bullet item,
    // with exactly one space before it, and TASK_DONE keeps the letter's case. Text after a blank
    // line, a heading, or ">x" indented four blanks ends the item.
    static const std::vector<TokenCase> cases = {
        {"continuation_blank_and_next_item", "- a\n  b\n\n- c\n", R"T(
            LIST_ITEM "-" 0
            TEXT "a"
            LINE_BREAK -1
            SPACE " "
            TEXT "  b"
            SOFT_LINE_END
            LINE_BREAK 0
            LINE_BREAK 0
            ITEM_END
            LIST_ITEM "-" 0
            TEXT "c"
            LINE_BREAK -1
            ITEM_END)T"},
        {"ordered_numbering_continues", "1. one\n2. two\n5. five\n\n3) x\n", R"T(
            LIST_ITEM "1." 0
            BYTES "one"
            LINE_BREAK -1
            ITEM_END
            LIST_ITEM "2." 0
            BYTES "two"
            LINE_BREAK -1
            ITEM_END
            LIST_ITEM "3." 0
            BYTES "five"
            LINE_BREAK -1
            LINE_BREAK 0
            LINE_BREAK 0
            ITEM_END
            LIST_ITEM "4)" 0
            TEXT "x"
            LINE_BREAK -1
            ITEM_END)T"},
        {"thirty_digit_number", "123456789012345678901234567890. x\n", R"T(
            LIST_ITEM "123456789012345678901234567890." 0
            TEXT "x"
            LINE_BREAK -1
            ITEM_END)T"},
        {"thirty_one_digits_are_text", "1234567890123456789012345678901. x\n", R"T(
            TEXT "1234567890123456789012345678901"
            BYTES ". x"
            SOFT_LINE_END)T"},
        {"leading_zeros_dropped", "007. x\n", R"T(
            LIST_ITEM "7." 0
            TEXT "x"
            LINE_BREAK -1
            ITEM_END)T"},
        {"task_open", "- [ ] task\n", R"T(
            LIST_ITEM "-" 0
            TASK_OPEN
            SPACE " "
            BYTES "task"
            LINE_BREAK -1
            ITEM_END)T"},
        {"task_done_keeps_case", "- [X] y\n", R"T(
            LIST_ITEM "-" 0
            TASK_DONE "X"
            SPACE " "
            TEXT "y"
            LINE_BREAK -1
            ITEM_END)T"},
        {"ordered_item_has_no_task_box", "1. [ ] x\n", R"T(
            LIST_ITEM "1." 0
            BYTES "[ ] x"
            LINE_BREAK -1
            ITEM_END)T"},
        {"two_spaces_before_box", "-  [x] y\n", R"T(
            LIST_ITEM "-" 0
            TEXT " [x]"
            SPACE " "
            TEXT "y"
            LINE_BREAK -1
            ITEM_END)T"},
        {"short_item_head_at_line_end", "- ab\n", R"T(
            LIST_ITEM "-" 0
            TEXT "ab"
            LINE_BREAK -1
            ITEM_END)T"},
        {"nested_bullet", "- a\n  - b\n- c\n", R"T(
            LIST_ITEM "-" 0
            TEXT "a"
            LINE_BREAK -1
            LINE_BREAK 0
            LIST_ITEM "  -" 0
            TEXT "b"
            LINE_BREAK -1
            ITEM_END
            LIST_ITEM "-" 0
            TEXT "c"
            LINE_BREAK -1
            ITEM_END)T"},
        {"bullet_nested_in_ordered", "1. a\n   - b\n", R"T(
            LIST_ITEM "1." 0
            TEXT "a"
            LINE_BREAK -1
            LINE_BREAK 0
            LINE_BREAK 0
            LIST_ITEM "   -" 0
            TEXT "b"
            LINE_BREAK -1
            ITEM_END)T"},
        {"ordered_under_bullet", "- a\n  1. b\n", R"T(
            LIST_ITEM "-" 0
            TEXT "a"
            LINE_BREAK -1
            ITEM_END
            LIST_ITEM "  1." 0
            TEXT "b"
            LINE_BREAK -1
            ITEM_END)T"},
        {"deep_marker_is_nested_item", "- a\n    - b\n", R"T(
            LIST_ITEM "-" 0
            TEXT "a"
            LINE_BREAK -1
            LINE_BREAK 0
            LIST_ITEM "  -" 0
            TEXT "b"
            LINE_BREAK -1
            ITEM_END)T"},
        {"heading_closes_item", "- a\n# H\n", R"T(
            LIST_ITEM "-" 0
            TEXT "a"
            LINE_BREAK -1
            ITEM_END
            HEADING_START 1
            TEXT "H"
            HEADING_END 1)T"},
        {"indented_quote_without_space_is_code", "- a\n    >x\n", R"T(
            LIST_ITEM "-" 0
            TEXT "a"
            LINE_BREAK -1
            ITEM_END
            CODE_START
            CODE_TEXT ">x"
            LINE_BREAK 0)T"},
        {"lazy_item_text", "- a\nb\n", R"T(
            LIST_ITEM "-" 0
            TEXT "a"
            LINE_BREAK -1
            SPACE " "
            TEXT "b"
            SOFT_LINE_END
            ITEM_END)T"},
        {"text_after_blank_ends_item", "- a\n\nb\n", R"T(
            LIST_ITEM "-" 0
            TEXT "a"
            LINE_BREAK -1
            LINE_BREAK 0
            LINE_BREAK 0
            ITEM_END
            TEXT "b"
            SOFT_LINE_END)T"},
        {"item_hard_break_indents_next_line", "- a  \nb\n", R"T(
            LIST_ITEM "-" 0
            TEXT "a  "
            LINE_BREAK 0
            TEXT "  b"
            SOFT_LINE_END
            ITEM_END)T"},
        {"item_paragraph_after_blank", "- a\n\n  b\n", R"T(
            LIST_ITEM "-" 0
            TEXT "a"
            LINE_BREAK -1
            LINE_BREAK 0
            LINE_BREAK 0
            TEXT "  b"
            SOFT_LINE_END
            ITEM_END)T"},
        {"quoted_ordered_items", "> 1. a\n> 2. b\n", R"T(
            QUOTE_START 0
            LIST_ITEM "1." 1
            TEXT "a"
            LINE_BREAK -1
            ITEM_END
            QUOTE_END
            QUOTE_START 0
            LIST_ITEM "2." 1
            TEXT "b"
            LINE_BREAK -1
            ITEM_END
            QUOTE_END)T"},
        {"tab_indented_quote_stays_in_item", "- a\n\n\t> q\n", R"T(
            LIST_ITEM "-" 0
            TEXT "a"
            LINE_BREAK -1
            LINE_BREAK 0
            LINE_BREAK 0
            TEXT "  "
            QUOTE_START 0
            TEXT "q"
            QUOTE_END
            ITEM_END)T"},
        {"item_interrupts_paragraph", "p\n- a\n", R"T(
            TEXT "p"
            SOFT_LINE_END
            PARAGRAPH_END
            LIST_ITEM "-" 0
            TEXT "a"
            LINE_BREAK -1
            ITEM_END)T"},
    };
    return cases;
}

// Block quotes: each quoted line is wrapped in its own QUOTE_START and QUOTE_END pair, and a lazy
// unindented line gets a pair too. A line indented two blanks is not lazy, and neither is ">x"
// without a space, which is plain text. A marker with nothing after it, even at the end of input,
// gives QUOTE_START 1 with nothing inside.
const std::vector<TokenCase> &quote_cases() {
    // What the quote ends: a rule inside it closes it, an empty quote line ends a quoted item, and
    // a lazy list item puts PARAGRAPH_END before the item. A paragraph's soft break is carried
    // into a following quote as SPACE " ". After a blank line, "> q" closes an open list item
    // whether or not it is indented two blanks; the indented one leaves TEXT "  " first.
    static const std::vector<TokenCase> cases = {
        {"empty_quote_line_then_plain", "> a\n>\nb\n", R"T(
            QUOTE_START 0
            TEXT "a"
            QUOTE_END
            LINE_BREAK 0
            TEXT "b"
            SOFT_LINE_END)T"},
        {"indented_line_is_not_lazy", "> a\n  b\n", R"T(
            QUOTE_START 0
            TEXT "a"
            QUOTE_END
            TEXT "  b"
            SOFT_LINE_END)T"},
        {"lazy_continuation", "> a\nb\n", R"T(
            QUOTE_START 0
            TEXT "a"
            QUOTE_END
            QUOTE_START 0
            TEXT "b"
            QUOTE_END)T"},
        {"nested_quote", "> > a\n", R"T(
            QUOTE_START 0
            QUOTE_START 0
            TEXT "a"
            QUOTE_END
            QUOTE_END)T"},
        {"marker_and_space_only", "> a\n> \n> b\n", R"T(
            QUOTE_START 0
            TEXT "a"
            QUOTE_END
            QUOTE_START 1
            QUOTE_END
            QUOTE_START 0
            TEXT "b"
            QUOTE_END)T"},
        {"lazy_item_ends_quoted_paragraph", "> a\n- b\n", R"T(
            QUOTE_START 0
            TEXT "a"
            QUOTE_END
            PARAGRAPH_END
            QUOTE_START 0
            LIST_ITEM "-" 1
            TEXT "b"
            LINE_BREAK -1
            QUOTE_END
            ITEM_END)T"},
        {"quoted_heading", "> # T\n", R"T(
            QUOTE_START 0
            HEADING_START 1
            TEXT "T"
            HEADING_END 1
            QUOTE_END)T"},
        {"quoted_rule_closes_its_quote", "> ---\n", R"T(
            QUOTE_START 0
            RULE
            QUOTE_END)T"},
        {"soft_break_carried_into_quote", "p\n> q\n", R"T(
            TEXT "p"
            SOFT_LINE_END
            QUOTE_START 0
            SPACE " "
            TEXT "q"
            QUOTE_END)T"},
        {"blank_quote_line_ends_quoted_item", "> - a\n> \n> b\n", R"T(
            QUOTE_START 0
            LIST_ITEM "-" 1
            TEXT "a"
            LINE_BREAK -1
            QUOTE_END
            ITEM_END
            QUOTE_START 1
            QUOTE_END
            QUOTE_START 0
            TEXT "b"
            QUOTE_END)T"},
        {"marker_and_space_at_end_of_input", "> a\n> ", R"T(
            QUOTE_START 0
            TEXT "a"
            QUOTE_END
            QUOTE_START 1
            QUOTE_END)T"},
        {"marker_without_space_is_text", ">x\n", R"T(TEXT ">x"
SOFT_LINE_END)T"},
        {"quote_after_blank_ends_list_item", "- a\n\n> q\n", R"T(
            LIST_ITEM "-" 0
            TEXT "a"
            LINE_BREAK -1
            LINE_BREAK 0
            LINE_BREAK 0
            ITEM_END
            QUOTE_START 0
            TEXT "q"
            QUOTE_END)T"},
        {"indented_quote_after_blank_in_item", "- a\n\n  > q\n", R"T(
            LIST_ITEM "-" 0
            TEXT "a"
            LINE_BREAK -1
            LINE_BREAK 0
            LINE_BREAK 0
            ITEM_END
            TEXT "  "
            QUOTE_START 0
            TEXT "q"
            QUOTE_END)T"},
    };
    return cases;
}

// Fenced code and charts. Only backtick fences count: "~~~" is text, and four blanks of
// indentation make indented code. The info string is not passed on. A "tvl-" fence with known
// options gives a single CHART token holding its body lines joined with line feeds and a number,
// while an unknown option falls back to ordinary code. A fence left open at the end of input still
// emits what it has.
const std::vector<TokenCase> &fence_cases() {
    // Indentation is stripped from code lines up to the opening fence's indentation, so "  ```"
    // turns "    x" into "  x". A closing fence may be indented up to three columns past where the
    // block's content starts. A run of 300 blanks splits after 256 bytes into CODE_TEXT and then
    // CODE_BYTES holding 44 blanks and "x". In a quote, each code line has its own quote pair, and
    // deeper ">" markers stay part of the code.
    static const std::vector<TokenCase> cases = {
        {"empty_lines_are_code_lines", "```\na\n\nb\n  \n```\n", R"T(
            CODE_START
            CODE_TEXT "a"
            LINE_BREAK 0
            LINE_BREAK 0
            CODE_TEXT "b"
            LINE_BREAK 0
            CODE_TEXT "  "
            LINE_BREAK 0
            CODE_END)T"},
        {"info_string_not_passed_on", "```c\nx\n```\n", R"T(
            CODE_START
            CODE_TEXT "x"
            LINE_BREAK 0
            CODE_END)T"},
        {"code_keeps_blanks", "```\n\tx  y\n```\n", R"T(
            CODE_START
            CODE_BYTES "\tx  y"
            LINE_BREAK 0
            CODE_END)T"},
        {"bar_chart", "```tvl-bar-chart\na: 1\nb: 2\n```\n", R"T(
            CHART "a: 1\nb: 2\n" 1)T"},
        {"tile_chart_sorted", "```tvl-tile-chart,sort=asc\n```\n", R"T(
            CHART "" 259)T"},
        {"vertical_chart_options", "```tvl-vertical-bar-chart,sort=desc,colored-bars=off\nx: 1\n```\n", R"T(
            CHART "x: 1\n" 1538)T"},
        {"unknown_option_is_code", "```tvl-bar-chart,foo\nx\n```\n", R"T(
            CODE_START
            CODE_TEXT "x"
            LINE_BREAK 0
            CODE_END)T"},
        {"chart_body_loses_markers_and_indent", "```tvl-bar-chart\n> a: 1\n>\n   b: 2\n```\n", R"T(
            CHART "a: 1\n\nb: 2\n" 1)T"},
        {"indented_closing_fence_with_blanks", "```tvl-bar-chart\na: 1\n   ```  \n", R"T(
            CHART "a: 1\n" 1)T"},
        {"closing_fence_indented_four_is_body", "```tvl-bar-chart\na: 1\n    ```\n```\n", R"T(
            CHART "a: 1\n```\n" 1)T"},
        {"indented_closing_fence", "  ```\nx\n   ```\nafter\n", R"T(
            CODE_START
            CODE_TEXT "x"
            LINE_BREAK 0
            CODE_END
            BYTES "after"
            SOFT_LINE_END)T"},
        {"closing_fence_indented_four_is_code", "```\n    ```\n```\n", R"T(
            CODE_START
            CODE_TEXT "    `"
            CODE_BYTES "``"
            LINE_BREAK 0
            CODE_END)T"},
        {"opening_indent_leaves_code_lines", "  ```\n    x\n y\n\tz\n```\n", R"T(
            CODE_START
            CODE_TEXT "  x"
            LINE_BREAK 0
            CODE_TEXT "y"
            LINE_BREAK 0
            CODE_BYTES "\tz"
            LINE_BREAK 0
            CODE_END)T"},
        {"long_blank_run_inside_fence_is_kept", "```\n" + std::string(300, ' ') + "x\n```\n",
         "CODE_START\nCODE_TEXT \"" + std::string(256, ' ') + "\"\nCODE_BYTES \"" +
             std::string(44, ' ') + "x\"\nLINE_BREAK 0\nCODE_END"},
        // A block closes only with a run at least as long as the one that
        // opened it, and with nothing but blanks after it: shorter runs and
        // runs followed by text are code, so fences can be shown in code.
        {"four_backtick_fence_holds_a_three_backtick_fence", "````md\n```js\nx\n```\n````\nafter\n", R"T(
            CODE_START
            CODE_TEXT "```j"
            CODE_TEXT "s"
            LINE_BREAK 0
            CODE_TEXT "x"
            LINE_BREAK 0
            CODE_TEXT "```"
            LINE_BREAK 0
            CODE_END
            BYTES "after"
            SOFT_LINE_END)T"},
        {"backticks_followed_by_text_are_code", "```\n```js\n```  \nafter\n", R"T(
            CODE_START
            CODE_TEXT "```j"
            CODE_TEXT "s"
            LINE_BREAK 0
            CODE_END
            BYTES "after"
            SOFT_LINE_END)T"},
        {"longer_closing_fence", "```\nx\n`````\nafter\n", R"T(
            CODE_START
            CODE_TEXT "x"
            LINE_BREAK 0
            CODE_END
            BYTES "after"
            SOFT_LINE_END)T"},
        {"short_backtick_lines_are_code", "```\n`\n``\n```\n", R"T(
            CODE_START
            CODE_TEXT "`"
            LINE_BREAK 0
            CODE_TEXT "``"
            LINE_BREAK 0
            CODE_END)T"},
        {"empty_chart", "```tvl-bar-chart\n```\n", R"T(
            CHART "" 1)T"},
        {"chart_open_at_end", "```tvl-bar-chart\na: 1\n", R"T(
            CHART "a: 1\n" 1)T"},
        {"chart_line_open_at_end", "```tvl-bar-chart\na: 1", R"T(
            CHART "a: 1\n" 1)T"},
        {"chart_opening_line_at_end", "```tvl-bar-chart", R"T(
            CHART "" 1)T"},
        {"code_fence_opening_line_at_end", "```", "CODE_START"},
        {"code_fence_open_at_end", "```\nx\n", R"T(
            CODE_START
            CODE_TEXT "x"
            LINE_BREAK 0)T"},
        {"quoted_chart", "> ```tvl-bar-chart\n> a: 1\n> ```\n", R"T(
            QUOTE_START 0
            CHART "a: 1\n" 1
            QUOTE_END)T"},
        {"fence_interrupts_paragraph", "p\n```\nx\n```\n", R"T(
            TEXT "p"
            SOFT_LINE_END
            PARAGRAPH_END
            CODE_START
            CODE_TEXT "x"
            LINE_BREAK 0
            CODE_END)T"},
        {"quoted_fence_lines_are_quoted", "> ```\n> x\n>\n>  y\n> ```\n\nAfter\n", R"T(
            QUOTE_START 0
            CODE_START
            CODE_TEXT "x"
            LINE_BREAK 0
            QUOTE_END
            QUOTE_START 0
            LINE_BREAK 0
            QUOTE_END
            QUOTE_START 0
            CODE_TEXT " y"
            LINE_BREAK 0
            QUOTE_END
            CODE_END
            PARAGRAPH_END
            BYTES "After"
            SOFT_LINE_END)T"},
        {"quoted_fence_keeps_deeper_markers", "> ```\n> > x\n```\n", R"T(
            QUOTE_START 0
            CODE_START
            CODE_BYTES "> x"
            LINE_BREAK 0
            QUOTE_END
            CODE_END)T"},
        {"empty_quoted_fence", "> ```\n> ```\n", R"T(
            QUOTE_START 0
            CODE_START
            CODE_END
            QUOTE_END)T"},
        {"empty_code_line_inside_list_item", "- a\n  ```\nx\n\ny\n```\n", R"T(
            LIST_ITEM "-" 0
            TEXT "a"
            LINE_BREAK -1
            CODE_START
            CODE_TEXT "x"
            LINE_BREAK 0
            LINE_BREAK 0
            CODE_TEXT "y"
            LINE_BREAK 0
            CODE_END
            ITEM_END)T"},
        {"fence_inside_item_closes_indented", "- item\n\n  ```\n  code\n  ```\n\n## Next\n", R"T(
            LIST_ITEM "-" 0
            TEXT "item"
            LINE_BREAK -1
            LINE_BREAK 0
            LINE_BREAK 0
            CODE_START
            CODE_BYTES "code"
            LINE_BREAK 0
            CODE_END
            LINE_BREAK 0
            LINE_BREAK 0
            ITEM_END
            HEADING_START 2
            BYTES "Next"
            HEADING_END 2)T"},
        {"item_fence_closes_up_to_three_past_content", "1. a\n   ```\n   x\n       ```\n      ```\n", R"T(
            LIST_ITEM "1." 0
            TEXT "a"
            LINE_BREAK -1
            CODE_START
            CODE_TEXT "x"
            LINE_BREAK 0
            CODE_TEXT "    `"
            CODE_BYTES "``"
            LINE_BREAK 0
            CODE_END
            ITEM_END)T"},
        {"tildes_are_text", "~~~\nx\n", R"T(
            BYTES "~~~"
            SOFT_LINE_END
            SPACE " "
            TEXT "x"
            SOFT_LINE_END)T"},
        {"indented_four_is_code_not_fence", "    ```\n", R"T(
            CODE_START
            CODE_TEXT "```"
            LINE_BREAK 0)T"},
    };
    return cases;
}

}  // namespace tavlo::test
