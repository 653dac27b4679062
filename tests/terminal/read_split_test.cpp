// The same tokens and the same output for every way of splitting a document
// into reads, over the documents of split_cases.h; the one-call path agrees
// with rendering from a source.
#include <gtest/gtest.h>

#include "recording_renderer.h"
#include "split_cases.h"
#include "terminal_harness.h"

namespace {

using tavlo_test::kSplitReadSizes;
using tavlo_test::split_cases;

TEST(ReadSplits, SameTokensForAnyReadSize) {
    for (const auto &c : split_cases()) {
        SCOPED_TRACE(c.name);
        const tavlo::test::RecordedParse whole = tavlo::test::record_parse(c.document, 0);
        ASSERT_EQ(whole.status, STATUS_OK);
        ASSERT_EQ(whole.lines.back(), "FINISH");
        for (std::size_t size : kSplitReadSizes) {
            ASSERT_EQ(tavlo::test::record_parse(c.document, size).text(), whole.text())
                << "read size " << size;
        }
        ASSERT_EQ(tavlo::test::record_parse(c.document, 4096).text(), whole.text());
    }
}

TEST(ReadSplits, SameOutputForAnyReadSizeAndThroughTheOneCallPath) {
    for (const auto &c : split_cases()) {
        SCOPED_TRACE(c.name);
        for (int width : {80, 24}) {
            terminal_test::Options options{width};
            const terminal_test::Output whole =
                terminal_test::render_markdown_reads(c.document, 4096, options);
            ASSERT_EQ(whole.status, STATUS_OK);
            if (c.document.find('\0') == std::string::npos) {
                const terminal_test::Output one_call =
                    terminal_test::render_markdown_cstr(c.document, options);
                ASSERT_EQ(one_call.status, STATUS_OK);
                EXPECT_EQ(one_call.bytes, whole.bytes) << "width " << width;
            }
            for (std::size_t size : kSplitReadSizes) {
                const terminal_test::Output split =
                    terminal_test::render_markdown_reads(c.document, size, options);
                ASSERT_EQ(split.status, STATUS_OK);
                EXPECT_EQ(split.bytes, whole.bytes) << "reads of " << size << " bytes, width " << width;
            }
        }
    }
}

// One byte per read hands the renderer no run of text to take whole, so
// every byte goes the byte-at-a-time way; one read takes words whole. Both
// must agree at every width, styled and boring.
TEST(ReadSplits, OneByteReadsMatchOneReadAtEveryWidthAndStyle) {
    const terminal_test::Options kOptions[] = {
        {.width = 40}, {.width = 20}, {.width = 80, .boring = true},
        {.width = 40, .boring = true}, {.width = 20, .boring = true},
    };
    for (const auto &c : split_cases()) {
        SCOPED_TRACE(c.name);
        for (const auto &options : kOptions) {
            const terminal_test::Output whole =
                terminal_test::render_markdown_reads(c.document, c.document.size() + 1, options);
            ASSERT_EQ(whole.status, STATUS_OK);
            const terminal_test::Output bytes = terminal_test::render_markdown_reads(c.document, 1, options);
            ASSERT_EQ(bytes.status, STATUS_OK);
            EXPECT_EQ(bytes.bytes, whole.bytes) << "width " << options.width << (options.boring ? ", boring" : "");
        }
    }
}

// A render may gather its pieces into fewer sink writes while it works
// through a read, but whatever it has decided reaches the sink before it
// asks for the next read: at every read the sink holds exactly what it holds
// when each piece is written as it is made (as under a trace hook).
TEST(ReadSplits, EverythingDecidedIsWrittenBeforeTheNextRead) {
    for (const auto &c : split_cases()) {
        SCOPED_TRACE(c.name);
        for (std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{4096}}) {
            terminal_test::Options options{40};
            const terminal_test::Output gathered = terminal_test::render_markdown_reads(c.document, size, options);
            options.trace_pieces = true;
            const terminal_test::Output pieces = terminal_test::render_markdown_reads(c.document, size, options);
            ASSERT_EQ(gathered.status, STATUS_OK);
            EXPECT_EQ(gathered.bytes, pieces.bytes) << "reads of " << size;
            EXPECT_EQ(gathered.output_at_read, pieces.output_at_read) << "reads of " << size;
        }
    }
}

// A long document leaves in few writes: about one a read, and one for every
// couple of kilobytes of output.
TEST(ReadSplits, PiecesOfOneReadShareWrites) {
    std::string doc;
    for (int i = 0; i < 400; ++i) doc += "- an item with *some* words and `code`\n\n  a paragraph line of words\n";
    const terminal_test::Output out = terminal_test::render_markdown_reads(doc, 4096, {});
    ASSERT_EQ(out.status, STATUS_OK);
    const std::size_t reads = out.output_at_read.size();
    EXPECT_LE(out.writes.size(), 2 * reads + out.bytes.size() / 2048 + 4);
    terminal_test::Options traced;
    traced.trace_pieces = true;
    EXPECT_GT(terminal_test::render_markdown_reads(doc, 4096, traced).writes.size(), 10 * out.writes.size());
}

}  // namespace
