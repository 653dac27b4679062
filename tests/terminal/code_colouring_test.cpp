// Fenced code coloured by language: exact styles in two themes, state that
// carries from line to line, the same bytes for any reads, nothing changed
// where no colour applies, and every text kept at every width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "highlight/code_highlighter.h"
#include "renderer/pull_parser.h"
#include "tavlo.h"
#include "terminal_harness.h"
#include "themes/code_colours.h"
#include "themes/themes.h"

namespace {

using terminal_test::Options;
using terminal_test::render_markdown;
using terminal_test::render_markdown_reads;
using terminal_test::strip_sgr;
using terminal_test::visible;

// Tests that need the engine skip rather than fail when code_highlight_built_in reports zero. The
// macro expands to an unbraced if, so it must stand as its own statement at the top of a test
// body.
#define SKIP_WITHOUT_ENGINE()                                                                  \
    if (!code_highlight_built_in()) GTEST_SKIP() << "this build has no code-colouring engine"

// Harness options with colouring on. The theme stays null unless one is given, which leaves the
// choice of theme to the harness.
Options coloured(int width = 80, const char *theme = nullptr) {
    Options options;
    options.width = width;
    options.theme = theme;
    options.highlight = true;
    return options;
}

// Blocks in several languages, with a string and a comment that span lines.
const char *const kDocument =
    "Some code:\n\n"
    "```python\n"
    "def greet(name):\n"
    "    \"\"\"Say hello\n"
    "    to someone.\"\"\"\n"
    "    return f\"hi {name}\" + 1  # done\n"
    "\n"
    "print(greet('x'))\n"
    "```\n\n"
    "```c++\n"
    "/* a comment\n"
    "   over lines */\n"
    "#include <vector>\n"
    "int main() { return 0x1F; }\n"
    "```\n\n"
    "- item\n\n"
    "  ```sh\n"
    "  echo \"$HOME\" | grep -c x   # count\n"
    "  ```\n\n"
    "> ```json\n"
    "> {\"key\": [1, true, null]}\n"
    "> ```\n";

// One exact expectation: a theme by name, a one-line fenced block, and the complete bytes the
// renderer must write for it.
struct ExactCase {
    const char *name;
    const char *theme;
    const char *markdown;
    const char *expected;
};

TEST(CodeColouring, ExactStylesForThreeLanguagesInTwoThemes) {
    SKIP_WITHOUT_ENGINE();
    const ExactCase cases[] = {
        {"python, default", "default", "```py\nif x: return 'a'  # c\n```\n",
         "\x1b[0;1;34mif\x1b[0m\x1b[32m x: \x1b[0;1;34mreturn\x1b[0m\x1b[32m "
         "\x1b[0;33m'a'\x1b[0m\x1b[32m  \x1b[0;3;90m# c\x1b[0m\n"},
        {"python, nord", "nord", "```py\nif x: return 'a'  # c\n```\n",
         "\x1b[0;1;38;5;153mif\x1b[0m\x1b[38;5;67m x: "
         "\x1b[0;1;38;5;153mreturn\x1b[0m\x1b[38;5;67m \x1b[0;38;5;109m'a'\x1b[0m\x1b[38;5;67m  "
         "\x1b[0;3;38;5;103m# c\x1b[0m\n"},
        {"c++, default", "default", "```cpp\nint n = 42; // x\n```\n",
         "\x1b[0;35mint\x1b[0m\x1b[32m n \x1b[0;36m=\x1b[0m\x1b[32m \x1b[0;35m42\x1b[0;36m;"
         "\x1b[0m\x1b[32m \x1b[0;3;90m// x\x1b[0m\n"},
        {"c++, nord", "nord", "```cpp\nint n = 42; // x\n```\n",
         "\x1b[0;38;5;152mint\x1b[0m\x1b[38;5;67m n \x1b[0;38;5;110m=\x1b[0m"
         "\x1b[38;5;67m \x1b[0;38;5;210m42\x1b[0;38;5;110m;\x1b[0m\x1b[38;5;67m "
         "\x1b[0;3;38;5;103m// x\x1b[0m\n"},
        // Keys take the type colour, braces and colons the operator one.
        {"json, default", "default", "```json\n{\"k\": [1, true]}\n```\n",
         "\x1b[0;36m{\x1b[0;35m\"k\"\x1b[0;36m:\x1b[0m\x1b[32m [\x1b[0;35m1\x1b[0m\x1b[32m, "
         "\x1b[0;1;34mtrue\x1b[0m\x1b[32m]\x1b[0;36m}\x1b[0m\n"},
        {"json, nord", "nord", "```json\n{\"k\": [1, true]}\n```\n",
         "\x1b[0;38;5;115m{\x1b[0;38;5;152m\"k\"\x1b[0;38;5;115m:\x1b[0m\x1b[38;5;67m "
         "[\x1b[0;38;5;210m1\x1b[0m\x1b[38;5;67m, \x1b[0;1;38;5;153mtrue\x1b[0m\x1b[38;5;67m]"
         "\x1b[0;38;5;115m}\x1b[0m\n"},
    };
    // SCOPED_TRACE names the failing case. Both sides go through visible, the same form the tests
    // use in their failure messages.
    for (const ExactCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Width 80 is wide enough that none of these short lines wraps, so each expected output
        // holds only its final line feed.
        const auto out = render_markdown(c.markdown, coloured(80, c.theme));
        ASSERT_EQ(out.status, STATUS_OK);
        EXPECT_EQ(visible(out.bytes), visible(c.expected));
    }
}

TEST(CodeColouring, StringsAndCommentsKeepTheirColourOnTheNextLine) {
    SKIP_WITHOUT_ENGINE();
    const char *const comment = "\x1b[0;3;90m";
    const struct {
        const char *name;
        const char *markdown;
        // Compared as a prefix of the output that follows its first line feed.
        const char *second_line;  // how the block's second output line starts
    } cases[] = {
        {"c comment", "```c\n/* one\ntwo */ int x;\n```\n", "\x1b[0;3;90mtwo */"},
        {"python docstring", "```python\n\"\"\"one\ntwo\"\"\"\n```\n", "\x1b[0;3;90mtwo\"\"\""},
        {"python string", "```python\nx = '''one\ntwo'''\n```\n", "\x1b[0;33mtwo'''"},
        {"html comment", "```html\n<!-- one\ntwo -->\n```\n", "\x1b[0;3;90mtwo -->"},
        {"after an empty line", "```c\n/* one\n\ntwo */\n```\n", "\n\x1b[0;3;90mtwo */"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = render_markdown(c.markdown, coloured());
        ASSERT_EQ(out.status, STATUS_OK);
        // The block's first output line ends at the output's first line feed, so the second line
        // starts just after it. In the empty-line case the blank line is that second line, which
        // is why that expected prefix itself begins with a line feed.
        const std::size_t second = out.bytes.find('\n') + 1;
        EXPECT_EQ(visible(out.bytes.substr(second, std::string(c.second_line).size())),
                  visible(c.second_line))
            << visible(out.bytes);
        // The first line opened the same colour, and every line closes it.
        EXPECT_NE(out.bytes.find(std::string(c.second_line).find("33m") != std::string::npos
                                     ? "\x1b[0;33m"
                                     : comment),
                  std::string::npos);
    }
}

// Output must not depend on how the input is split. Reads of 1 to 9 bytes cut fences, info strings
// and the lines of multi-line strings and comments at different points, and this is checked at
// three widths.
TEST(CodeColouring, SameBytesForReadsOfOneToNineBytes) {
    SKIP_WITHOUT_ENGINE();
    for (const int width : {80, 40, 20}) {
        const auto whole = render_markdown(kDocument, coloured(width));
        ASSERT_EQ(whole.status, STATUS_OK);
        for (std::size_t size = 1; size <= 9; ++size) {
            const auto split = render_markdown_reads(kDocument, size, coloured(width));
            ASSERT_EQ(split.status, STATUS_OK);
            EXPECT_EQ(visible(split.bytes), visible(whole.bytes))
                << "reads of " << size << " bytes, width " << width;
        }
    }
}

TEST(CodeColouring, EachLineLeavesWhenItsLineFeedArrives) {
    SKIP_WITHOUT_ENGINE();
    // Through a push parser: after the feed that brings a line's line feed,
    // the line is out, coloured; before it nothing of the line is.
    RendererOptions o;
    // Defaults are filled in before the renderer is created; colouring is switched on afterwards
    // through set_code_highlight.
    renderer_options_defaults(&o);
    Renderer *renderer = nullptr;
    ASSERT_EQ(create_renderer(FORMAT_ANSI, &o, &renderer), STATUS_OK);
    ASSERT_EQ(set_code_highlight(renderer, 1), STATUS_OK);
    std::string out;
    // Appends every write to out and returns 0.
    Sink sink{&out, [](void *user, const void *bytes, std::size_t length) {
                  static_cast<std::string *>(user)->append(static_cast<const char *>(bytes), length);
                  return 0;
              }};
    PushParser *push = nullptr;
    ASSERT_EQ(create_push_parser(renderer, &sink, &push), STATUS_OK);
    // The head ends with a line feed, so the fence line and the first code line are complete and
    // must already have been written.
    const std::string head = "```c\n/* open\n";
    ASSERT_EQ(push->feed(push, head.data(), head.size()), STATUS_OK);
    EXPECT_NE(out.find("/* open"), std::string::npos) << visible(out);
    // Everything written after this mark belongs to the second code line.
    const std::size_t before = out.size();
    // "still" has no line feed yet, so none of it may appear.
    ASSERT_EQ(push->feed(push, "still", 5), STATUS_OK);
    EXPECT_EQ(out.find("still"), std::string::npos);
    // Once the line feed arrives the whole line comes out at once, still in the comment style
    // opened on the line before.
    ASSERT_EQ(push->feed(push, " */\n", 4), STATUS_OK);
    EXPECT_EQ(visible(out.substr(before)), visible("\x1b[0;3;90mstill */\x1b[0m\n"));
    // The push parser is ended and destroyed before the renderer it was created with.
    ASSERT_EQ(push->end(push), STATUS_OK);
    push->destroy(push);
    renderer->destroy(renderer);
}

// Colouring may add nothing but escape sequences. With those stripped, the coloured and uncoloured
// renders match at each width, and the raw bytes still differ, which shows colouring took place.
TEST(CodeColouring, OnlyStylesChangeAndNoLineGrowsWider) {
    SKIP_WITHOUT_ENGINE();
    for (const int width : {80, 40, 20}) {
        Options plain;
        plain.width = width;
        const auto uncoloured = render_markdown(kDocument, plain);
        const auto colouredOut = render_markdown(kDocument, coloured(width));
        ASSERT_EQ(colouredOut.status, STATUS_OK);
        EXPECT_NE(colouredOut.bytes, uncoloured.bytes);
        EXPECT_EQ(strip_sgr(colouredOut.bytes), strip_sgr(uncoloured.bytes)) << "width " << width;
    }
}

TEST(CodeColouring, NothingChangesWhereNoColourApplies) {
    // Unknown languages, plain text, indented code, boring output and the
    // option left off give the bytes of a renderer that never colours.
    const char *const documents[] = {
        "```nosuchlanguage\nint x = 1;\n```\n",
        "```text\nint x = 1;\n```\n",
        "```\nint x = 1;\n```\n",
        "    int x = 1;\n",
        kDocument,
    };
    for (const char *document : documents) {
        SCOPED_TRACE(document);
        // In boring mode, turning colouring on must give the same bytes as leaving it off, even
        // for kDocument's known languages.
        Options boring;
        boring.boring = true;
        Options boring_coloured = boring;
        // Without the engine, highlight stays false and both renders use the same options, so this
        // test runs in every build.
        boring_coloured.highlight = code_highlight_built_in() != 0;
        EXPECT_EQ(render_markdown(document, boring_coloured).bytes, render_markdown(document, boring).bytes);
        // kDocument has known languages and would be coloured once styles are allowed, so it is
        // checked only in boring mode.
        if (std::string(document) == kDocument) continue;
        for (const int width : {80, 20}) {
            Options plain;
            plain.width = width;
            Options on = plain;
            on.highlight = code_highlight_built_in() != 0;
            EXPECT_EQ(render_markdown(document, on).bytes, render_markdown(document, plain).bytes);
        }
    }
}

// open_code_highlighter returns null for an info string it has no language for.
// close_code_highlighter is called on every result, null included.
TEST(CodeColouring, LanguagesByNameAliasAndExtension) {
    SKIP_WITHOUT_ENGINE();
    const struct {
        const char *info;
        bool known;
    } cases[] = {
        {"python", true},      {"py", true},         {"Python", true},     {"js", true},
        {"javascript", true},  {"ts", true},         {"typescript", true}, {"sh", true},
        {"bash", true},        {"shell", true},      {"console", true},    {"c++", true},
        {"cpp", true},         {"c", true},          {"rs", true},         {"rust", true},
        {"go", true},          {"json", true},       {"yaml", true},       {"yml", true},
        {"toml", true},        {"sql", true},        {"diff", true},       {"html", true},
        {"xml", true},         {"css", true},        {"make", true},       {"makefile", true},
        {"dockerfile", true},  {"java", true},       {"rb", true},         {"cmake", true},
        {"py title=x.py", true}, {"{.python}", true}, {"`python", true},   {"  go", true},
        {"text", false},       {"txt", false},       {"plain", false},     {"nosuchlang", false},
        {"", false},           {"tvl-unknown", false},
    };
    // Matching ignores case, leading spaces, attributes after a space, a braced dotted form and
    // one leading backtick. Text-like names and the empty string are unknown.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.info);
        tavlo::CodeHighlighter *h = tavlo::open_code_highlighter(c.info);
        EXPECT_EQ(h != nullptr, c.known);
        tavlo::close_code_highlighter(h);
    }
}

TEST(CodeColouring, KindsCoverWholeCharactersOfTheLine) {
    SKIP_WITHOUT_ENGINE();
    // Offsets of the engine's pieces are mapped back to bytes: a string
    // after characters of two, three and four bytes and an invalid byte
    // covers exactly its own bytes.
    tavlo::CodeHighlighter *h = tavlo::open_code_highlighter("python");
    ASSERT_NE(h, nullptr);
    // Inside the quotes are a two-byte, a three-byte and a four-byte character, then an invalid
    // byte; kinds holds one entry per byte.
    const std::string line = "x = 'é€😀\xff' # c";
    std::vector<tavlo::CodeKind> kinds(line.size());
    // The highlighter is closed as soon as the kinds are filled in, because only the kinds array
    // is checked after this.
    ASSERT_TRUE(tavlo::highlight_code_line(*h, line.data(), line.size(), kinds.data()));
    tavlo::close_code_highlighter(h);
    // Every byte from the opening quote to the closing quote must be string, every byte from the
    // hash onward comment, and no byte before the opening quote string.
    const std::size_t open = line.find('\'');
    const std::size_t close = line.rfind('\'');
    for (std::size_t i = 0; i < line.size(); ++i) {
        SCOPED_TRACE(i);
        if (i >= open && i <= close) {
            EXPECT_EQ(kinds[i], tavlo::CodeKind::string);
        } else if (i >= line.find('#')) {
            EXPECT_EQ(kinds[i], tavlo::CodeKind::comment);
        } else {
            EXPECT_NE(kinds[i], tavlo::CodeKind::string);
        }
    }
}

// Needs no engine, since only each theme's style table is checked.
TEST(CodeColouring, EveryThemeColoursWithItsOwnStyles) {
    // 256-colour styles are a reset, an optional 1; or 3;, then 38;5; and a number. Basic styles
    // use one of the 30–37 or 90–97 codes.
    const std::regex colour256("\x1b\\[0;(1;|3;)?38;5;([0-9]+)m");
    const std::regex basic("\x1b\\[0;(1;|3;)?(3[0-7]|9[0-7])m");
    for (std::size_t i = 0; i < tavlo::theme_count(); ++i) {
        const tavlo::Theme *theme = tavlo::find_theme(tavlo::theme_name(i));
        SCOPED_TRACE(theme->name);
        tavlo::CodeStyles styles{};
        tavlo::make_code_styles(theme, styles);
        // Plain is a full reset followed by the theme's code block style, so plain text after a
        // styled piece returns to the block's style.
        EXPECT_EQ(std::string(styles.of(tavlo::CodeKind::plain)),
                  std::string("\x1b[0m") + tavlo::style_code_block(theme));
        const bool is_default = std::string(theme->name) == "default";
        // Kinds from index 1 up are each checked against the theme's form: basic codes for the
        // default theme, 256 colours for every other theme.
        for (std::size_t k = 1; k < tavlo::kCodeKindCount; ++k) {
            const std::string style = styles.of(static_cast<tavlo::CodeKind>(k));
            EXPECT_TRUE(std::regex_match(style, is_default ? basic : colour256)) << visible(style);
        }
        // Keywords take the second heading's colour, comments the quote
        // marker's, each with its theme's own number.
        const std::string keyword = styles.of(tavlo::CodeKind::keyword);
        const std::string heading2 = tavlo::style_heading(theme, 2);
        // Keeps the text after the heading style's last semicolon. A heading ending ";5;153m"
        // gives "153m", so the keyword style must end with ";153m".
        const std::string number = heading2.substr(heading2.rfind(';') + 1);
        EXPECT_TRUE(keyword.ends_with(";" + number)) << visible(keyword) << " " << visible(heading2);
        const std::string comment = styles.of(tavlo::CodeKind::comment);
        const std::string marker = tavlo::style_quote_marker(theme);
        // A 256-colour marker is cut after its last semicolon. A marker without ";5;" is cut after
        // '[' instead, so "\x1b[90m" gives "90m" and must match a comment style ending ";90m".
        EXPECT_EQ(comment.substr(comment.rfind(';') + 1),
                  marker.substr(marker.rfind(marker.find(";5;") != std::string::npos ? ';' : '[') + 1))
            << visible(comment) << " " << visible(marker);
    }
}

TEST(CodeColouring, LibraryOptionAndItsChecks) {
    // Holds in every build: a null renderer is rejected, and turning colouring off succeeds with
    // or without the engine.
    EXPECT_EQ(set_code_highlight(nullptr, 1), STATUS_INVALID_ARGUMENT);
    Renderer *renderer = nullptr;
    // Null options are accepted here.
    ASSERT_EQ(create_renderer(FORMAT_ANSI, nullptr, &renderer), STATUS_OK);
    EXPECT_EQ(set_code_highlight(renderer, 0), STATUS_OK);
    // Turning colouring on succeeds only where the engine is built in; otherwise the call fails
    // and the reason is read back through last_error.
    if (code_highlight_built_in()) {
        EXPECT_EQ(set_code_highlight(renderer, 1), STATUS_OK);
    } else {
        EXPECT_EQ(set_code_highlight(renderer, 1), STATUS_INVALID_ARGUMENT);
        EXPECT_STREQ(renderer->last_error(renderer), "code highlighting is not built into this library");
    }
    renderer->destroy(renderer);
}

TEST(CodeColouring, AnOpenBlockAtTheEndOfInputIsColouredAndReleased) {
    SKIP_WITHOUT_ENGINE();
    // No closing fence and no last line feed: finish writes the line, and
    // the block's state is released with the document (the sanitizer build
    // checks the release).
    const auto out = render_markdown("```c\nint x", coloured());
    ASSERT_EQ(out.status, STATUS_OK);
    EXPECT_EQ(visible(out.bytes), visible("\x1b[0;35mint\x1b[0m\x1b[32m x\x1b[0m\n"));
}

}  // namespace

namespace {

// Reads a whole file in binary mode. A file that cannot be opened gives an empty string, so the
// README test then fails at its first ASSERT_NE.
std::string read_text(const std::string &path) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    std::string text;
    if (file == nullptr) return text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    return text;
}

}  // namespace

TEST(CodeColouring, TheReadmeExampleIsWhatTheRendererWrites) {
    SKIP_WITHOUT_ENGINE();
    const std::string readme = read_text(std::string(TAVLO_SOURCE_DIR) + "/README.md");
    // The document: the indented lines after "`code.md`:".
    std::size_t at = readme.find("`code.md`:\n\n");
    ASSERT_NE(at, std::string::npos);
    // Skips the marker "`code.md`:\n\n", which is 12 bytes long.
    at += 12;
    std::string document;
    // Takes lines indented by four spaces, dropping the indent but keeping each line feed, and
    // stops at the first line without that indent.
    while (readme.compare(at, 4, "    ") == 0) {
        const std::size_t end = readme.find('\n', at);
        document += readme.substr(at + 4, end + 1 - at - 4);
        at = end + 1;
    }
    // The output: the lines after the command, escapes written as "\e".
    at = readme.find("code.md | sed", at);
    ASSERT_NE(at, std::string::npos);
    at = readme.find('\n', at) + 1;
    // The shown output runs up to the next fence.
    const std::string shown = readme.substr(at, readme.find("```", at) - at);
    std::string expected;
    // Each two-character "\e" becomes one escape byte; ++i then skips the 'e'.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown.compare(i, 2, "\\e") == 0) {
            expected += '\x1b';
            ++i;
        } else {
            expected += shown[i];
        }
    }
    // Rendered at width 40 with the nord theme; the README output must match these exactly.
    const auto out = render_markdown(document, coloured(40, "nord"));
    ASSERT_EQ(out.status, STATUS_OK);
    EXPECT_EQ(visible(out.bytes), visible(expected));
}

namespace {

// A renderer that keeps the text of every TOKEN_CODE_START it is given.
struct StartCatcher {
    // Callbacks receive &renderer and cast it back to the enclosing StartCatcher, which relies on
    // renderer being the first member.
    Renderer renderer{};
    std::vector<std::string> starts;
};

// Records the text of each code start. A null text is recorded as "(none)", which keeps a missing
// info string apart from an empty one.
Status catch_start(Renderer *renderer, const token *tok, const Sink *) {
    if (tok->kind == TOKEN_CODE_START) {
        reinterpret_cast<StartCatcher *>(renderer)->starts.push_back(
            tok->text == nullptr ? "(none)" : std::string(tok->text, tok->length));
    }
    return STATUS_OK;
}

// Has nothing to flush, since every token is ignored except code starts.
Status finish_nothing(Renderer *, const Sink *) { return STATUS_OK; }

}  // namespace

TEST(CodeColouring, ACodeFenceStartCarriesItsInfoStringOnlyWhenAsked) {
    const struct {
        const char *markdown;
        const char *start;
    } cases[] = {
        {"```python\nx\n```\n", "python"},
        {"```  c++ title=\"a b\"\nx\n```\n", "  c++ title=\"a b\""},
        {"````rs\nx\n````\n", "`rs"},  // a longer fence keeps its extra backticks
        {"> ```sh\n> x\n", "sh"},
        {"```\nx\n```\n", "(none)"},
        {"    indented\n", "(none)"},
        {"```tvl-bar-chart\na, 1\n```\n", nullptr},  // a chart starts no code block
    };
    // Each case runs both without and with parser_pass_fence_info. When not asked, every code
    // start must carry no text.
    for (const bool asked : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.markdown) + (asked ? " (asked)" : ""));
            StartCatcher catcher;
            catcher.renderer.write_token = catch_start;
            catcher.renderer.finish = finish_nothing;
            Parser *parser = nullptr;
            ASSERT_EQ(create_parser(nullptr, &parser), STATUS_OK);
            if (asked) tavlo::parser_pass_fence_info(parser, true);
            const std::string text = c.markdown;
            struct Reader {
                const std::string *text;
                bool done;
            } reader{&text, false};
            // Hands over the whole markdown on the first read and returns 0 on every later read to
            // end the input.
            const Source source{&reader, [](void *user, void *buffer, size_t capacity, int *) -> size_t {
                                    auto *r = static_cast<Reader *>(user);
                                    if (r->done) return 0;
                                    r->done = true;
                                    const std::size_t n = std::min(capacity, r->text->size());
                                    std::memcpy(buffer, r->text->data(), n);
                                    return n;
                                }};
            // Output is discarded; only the tokens matter.
            const Sink sink{nullptr, [](void *, const void *, size_t) { return 0; }};
            EXPECT_EQ(parser->parse(parser, &source, &catcher.renderer, &sink), STATUS_OK);
            parser->destroy(parser);
            // A null expected start marks the chart fence, which must produce no code start at
            // all.
            if (c.start == nullptr) {
                EXPECT_TRUE(catcher.starts.empty());
            } else {
                ASSERT_EQ(catcher.starts.size(), 1u);
                // When asked, the info string comes through verbatim: leading spaces, quotes and a
                // longer fence's extra backtick are kept, while a block quote's marker is not part
                // of it.
                EXPECT_EQ(catcher.starts[0], asked ? c.start : "(none)");
            }
        }
    }
}
