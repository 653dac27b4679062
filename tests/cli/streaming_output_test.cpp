// The executable fed through a pipe one line at a time: while it waits for
// the next line, its output pipe holds exactly what the renderer has
// decided so far, whatever the tool buffers on the way.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "subprocess.h"
#include "tavlo.h"

namespace {

using tavlo_test::lines_of;
using tavlo_test::run_tavlo_streamed;

// What the library has written to a direct sink each time it asks for the
// next piece, and at the end: the output of a tool that never buffers.
struct DirectRun {
    // at_read[i] is the output before the source call that follows i pieces. With n pieces there
    // are n+1 entries, the last one taken at the call that returns 0.
    std::vector<std::string> at_read;
    std::string out;
};

struct PieceSource {
    const std::vector<std::string> *pieces;
    std::size_t next = 0;
    DirectRun *run;
};

// This source callback records the output before every call and then hands over exactly one whole
// piece per call. It returns 0 after the last piece and never sets the error argument.
std::size_t give_next_piece(void *user, void *buffer, std::size_t capacity, int *) {
    auto *source = static_cast<PieceSource *>(user);
    source->run->at_read.push_back(source->run->out);
    if (source->next == source->pieces->size()) return 0;
    const std::string &piece = (*source->pieces)[source->next++];
    EXPECT_LE(piece.size(), capacity);
    std::memcpy(buffer, piece.data(), piece.size());
    return piece.size();
}

// This sink appends every byte at once and always reports success, so nothing is held back between
// reads.
int append_to_run(void *user, const void *bytes, std::size_t length) {
    static_cast<DirectRun *>(user)->out.append(static_cast<const char *>(bytes), length);
    return 0;
}

// Renders the pieces in-process with the same width and boring setting the tool is given; the
// result is the reference for each wait.
DirectRun render_direct(const std::vector<std::string> &pieces, int width, bool boring) {
    RendererOptions options;
    renderer_options_defaults(&options);
    options.width = width;
    options.boring = boring ? 1 : 0;
    Renderer *renderer = nullptr;
    EXPECT_EQ(create_renderer(FORMAT_ANSI, &options, &renderer), STATUS_OK);
    DirectRun run;
    PieceSource state{&pieces, 0, &run};
    const Source source{&state, give_next_piece};
    const Sink sink{&run, append_to_run};
    EXPECT_EQ(renderer->render(renderer, &source, &sink), STATUS_OK);
    renderer->destroy(renderer);
    return run;
}

// The documents cover headings, quotes, lists, task items, fenced and indented code, a rule,
// inline spans, links, a table, a tvl-bar-chart block, and a line long enough to wrap at 40
// columns.
const char *const kDocuments[] = {
    "# Streaming\n\nA first paragraph with a few words,\nwrapped over two input lines.\n\n"
    "Second paragraph.\n\n## Next\n\n> quoted line\n> another quoted line\n\ntext after\n",
    "- first item\n- second item\n  continued\n\n1. one\n2. two\n\n- [x] done\n- [ ] open\n\nend\n",
    "Intro line.\n\n```c\nint main(void) {\n    return 0;\n}\n```\n\n    indented code\n    more\n\n"
    "***\n\nSome *emphasis*, `code`, a [link](http://example.invalid/) and <http://example.invalid/a>.\n",
    "| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\nAfter the table.\n\n"
    "```tvl-bar-chart\napples 3\npears 5\n```\n\nclosing words\n",
    "A paragraph whose line is long enough that it has to wrap at the width the tool is given, "
    "so that some of it is decided before the line ends.\nshort\n\n",
};

TEST(StreamingOutput, EachWaitShowsWhatADirectWriterHadWritten) {
    struct Mode {
        const char *name;
        std::vector<std::string> args;
        bool boring;
    };
    const Mode modes[] = {
        {"styled", {"-w", "40"}, false},
        {"boring", {"-w", "40", "--boring"}, true},
    };
    for (const Mode &mode : modes) {
        for (const char *document : kDocuments) {
            // tavlo_test::lines_of keeps each newline, so the pieces join back into the document
            // and each piece is one input line.
            const std::vector<std::string> lines = lines_of(document);
            const DirectRun direct = render_direct(lines, 40, mode.boring);
            const tavlo_test::StreamedRun streamed = run_tavlo_streamed(mode.args, lines);
            EXPECT_EQ(streamed.result.status, 0) << streamed.result.err;
            EXPECT_EQ(streamed.result.out, direct.out) << mode.name << "\n" << document;
            // There is one wait before each line and one after the last, matching the lines+1
            // entries of direct.at_read. The assertion stops the loop below from indexing past
            // either vector.
            ASSERT_EQ(streamed.visible.size(), lines.size() + 1) << mode.name << "\n" << document;
            for (std::size_t i = 0; i < streamed.visible.size(); ++i) {
                // What the tool shows after i lines must equal what the library had written when
                // it asked for line i+1.
                EXPECT_EQ(streamed.visible[i], direct.at_read[i])
                    << mode.name << ", after " << i << " lines of\n" << document;
            }
        }
    }
}

// A block is on screen before the line after it is given.
TEST(StreamingOutput, DecidedLinesArriveBeforeTheNextLineIsGiven) {
    // Each expectation counts lines given. After 1 line the heading shows; after 4 the first item
    // shows, since "- two" has arrived; after 7 the code line shows while its fence is still open.
    const std::vector<std::string> lines = {"# Title\n", "\n", "- one\n", "- two\n", "\n", "```\n",
                                            "code line\n", "```\n", "\n", "next\n"};
    const tavlo_test::StreamedRun run = run_tavlo_streamed({"-w", "40", "--boring"}, lines);
    ASSERT_EQ(run.visible.size(), lines.size() + 1);
    struct Expect {
        std::size_t given;
        const char *shown;
    };
    const Expect expectations[] = {
        {1, "Title\n"},
        {4, "- one\n"},
        {7, "code line\n"},
    };
    for (const Expect &expect : expectations) {
        // find rather than equality, because only the arrival of that text is checked, whatever
        // else is shown.
        EXPECT_NE(run.visible[expect.given].find(expect.shown), std::string::npos)
            << "after " << expect.given << " lines:\n" << run.visible[expect.given];
    }
}

}  // namespace
