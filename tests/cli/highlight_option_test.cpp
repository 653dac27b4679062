// --highlight through the executable: code lines leave coloured as their
// line feeds arrive; the colouring module is opened only for the option;
// a build without the colouring engine, or whose module cannot be loaded,
// says so in one line and renders as without the option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "subprocess.h"
#include "tavlo.h"

namespace {

using tavlo_test::run_tavlo;
using tavlo_test::run_tavlo_streamed;

const char *const kBlock = "```python\nx = 1  # one\n\"\"\"two\nthree\"\"\"\n```\n";

TEST(HighlightOption, EachCodeLineLeavesColouredWhenItsLineFeedArrives) {
    if (!code_highlight_built_in()) GTEST_SKIP() << "this build has no code-colouring engine";
    const std::vector<std::string> pieces = {"```python\n", "x = 1  # one\n", "\"\"\"two\n",
                                             "three\"\"\"\n", "```\n"};
    const auto run = run_tavlo_streamed({"--highlight", "-w", "40"}, pieces, {"TERM=dumb"});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    ASSERT_EQ(run.visible.size(), pieces.size() + 1);
    // visible[i + 1] holds what was out after piece i.
    EXPECT_NE(run.visible[2].find("\x1b[0;3;90m# one\x1b[0m\n"), std::string::npos);
    EXPECT_NE(run.visible[3].find("\x1b[0;3;90m\"\"\"two\x1b[0m\n"), std::string::npos);
    // The third line goes on in the docstring's colour it opened.
    EXPECT_NE(run.visible[4].find("\x1b[0;3;90mthree\"\"\"\x1b[0m\n"), std::string::npos);
    EXPECT_EQ(run.visible.back(), run.result.out);
    EXPECT_EQ(run.result.err, "");
}

TEST(HighlightOption, WithoutTheEngineItSaysSoAndRendersPlainCode) {
    const auto plain = run_tavlo({"-w", "40"}, kBlock, {"TERM=dumb"});
    const auto coloured = run_tavlo({"-w", "40", "--highlight"}, kBlock, {"TERM=dumb"});
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(coloured.status, 0);
    if (code_highlight_built_in()) {
        EXPECT_EQ(coloured.err, "");
        EXPECT_NE(coloured.out, plain.out);
    } else {
        EXPECT_EQ(coloured.err, "tavlo: --highlight: this tavlo is built without code colouring\n");
        EXPECT_EQ(coloured.out, plain.out);
    }
    // Boring output never carries colour.
    EXPECT_EQ(run_tavlo({"-w", "40", "--boring", "--highlight"}, kBlock, {"TERM=dumb"}).out,
              run_tavlo({"-w", "40", "--boring"}, kBlock, {"TERM=dumb"}).out);
}

// The files the dynamic loader opened, as LD_DEBUG=files reports them on
// standard error.
std::string opened_files(const std::vector<std::string> &args, const std::string &input) {
    return run_tavlo(args, input, {"TERM=dumb", "LD_DEBUG=files"}).err;
}

TEST(HighlightOption, TheColouringModuleIsOpenedOnlyWhenColouringIsAsked) {
    if (!code_highlight_built_in()) GTEST_SKIP() << "this build has no code-colouring engine";
    // Neither the tool nor a start without the option loads Qt.
    for (const std::vector<std::string> &args : {std::vector<std::string>{"-w", "40"},
                                                std::vector<std::string>{"-w", "40", "--html"}}) {
        const std::string opened = opened_files(args, kBlock);
        ASSERT_NE(opened.find("file=libc.so.6"), std::string::npos) << "no loader trace:\n" << opened;
        EXPECT_EQ(opened.find("libtavlo-highlight.so"), std::string::npos) << opened;
        EXPECT_EQ(opened.find("Qt5"), std::string::npos) << opened;
    }
    const std::string opened = opened_files({"-w", "40", "--highlight"}, kBlock);
    EXPECT_NE(opened.find("libtavlo-highlight.so"), std::string::npos) << opened;
    EXPECT_NE(opened.find("libQt5Core.so"), std::string::npos) << opened;
}

TEST(HighlightOption, AModuleThatCannotBeLoadedIsReportedInOneLine) {
    if (!code_highlight_built_in()) GTEST_SKIP() << "this build has no code-colouring engine";
    const auto plain = run_tavlo({"-w", "40"}, kBlock, {"TERM=dumb"});
    const tavlo_test::TempDir dir;
    dir.write("libtavlo-highlight.so", std::string(200, 'x'));  // longer than an ELF header
    const std::string not_a_module = dir.file("libtavlo-highlight.so");
    struct Case {
        std::string module;
        std::string err;
    };
    const Case cases[] = {
        {dir.file("missing.so"), "tavlo: --highlight: cannot load the code-colouring module: " +
                                     dir.file("missing.so") +
                                     ": cannot open shared object file: No such file or directory\n"},
        {not_a_module, "tavlo: --highlight: cannot load the code-colouring module: " + not_a_module +
                           ": invalid ELF header\n"},
    };
    for (const Case &c : cases) {
        const auto run = run_tavlo({"-w", "40", "--highlight"}, kBlock,
                                   {"TERM=dumb", "TAVLO_HIGHLIGHT_MODULE=" + c.module});
        EXPECT_EQ(run.status, 0) << c.module;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, plain.out) << c.module;
    }
}

}  // namespace
