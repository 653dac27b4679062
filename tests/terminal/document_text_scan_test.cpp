// Document text goes to the inline formatter and the code writer with its
// printable ASCII found sixteen bytes at a time: the run found must end
// exactly at the first other byte wherever it stands, and the text around
// a control or a UTF-8 character must come out as the sanitizer makes it,
// in text and in code, whatever the reads.
#include <gtest/gtest.h>

#include <string>

#include "core/line_scan.h"
#include "terminal_harness.h"

using namespace terminal_test;

namespace {

// The run by its definition, one byte at a time.
std::size_t printable_by_bytes(const std::string &text) {
    std::size_t n = 0;
    while (n < text.size() && static_cast<unsigned char>(text[n]) >= 0x20 && static_cast<unsigned char>(text[n]) < 0x7F) {
        ++n;
    }
    return n;
}

std::string letters(std::size_t length) {
    std::string text;
    for (std::size_t k = 0; k < length; ++k) text += static_cast<char>('a' + k % 26);
    return text;
}

TEST(DocumentTextScan, PrintableRunEndsAtTheFirstOtherByte) {
    // Below the space, DEL, and bytes from 0x80 up (signed, they are below
    // the space too); the space and "~" themselves are printable.
    const unsigned char others[] = {0x00, 0x09, 0x0A, 0x1F, 0x7F, 0x80, 0xC3, 0xFF};
    for (std::size_t length = 0; length <= 70; ++length) {
        const std::string clean = letters(length);
        EXPECT_EQ(tavlo::scan::printable_run(clean.data(), clean.size()), length) << length;
        std::string edges(length, ' ');
        for (std::size_t k = 0; k < length; k += 2) edges[k] = '~';
        EXPECT_EQ(tavlo::scan::printable_run(edges.data(), edges.size()), length) << length;
        for (std::size_t at = 0; at < length; ++at) {
            for (const unsigned char other : others) {
                std::string text = clean;
                text[at] = static_cast<char>(other);
                // A second stop later must not hide the first.
                if (at + 5 < length) text[at + 5] = '\x01';
                ASSERT_EQ(tavlo::scan::printable_run(text.data(), text.size()), printable_by_bytes(text))
                    << "length " << length << ", byte " << int(other) << " at " << at;
            }
        }
    }
}

struct Stand {
    const char *name;
    std::string bytes;  // put into the text
    std::string shown;  // what stands for them in the output
};

TEST(DocumentTextScan, TextAroundAnyOtherByteComesOutWhole) {
    const Stand stands[] = {
        {"control", "\x01", "\xE2\x90\x81"},
        {"delete", "\x7F", "\xE2\x90\xA1"},
        {"lone continuation byte", "\x80", "\xEF\xBF\xBD"},
        {"two-byte character", "\xC3\xA9", "\xC3\xA9"},
        {"three-byte character", "\xE2\x80\x9C", "\xE2\x80\x9C"},
        {"cut character", "\xE2\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    Options options{120};
    options.boring = true;
    for (const bool code : {false, true}) {
        for (const Stand &stand : stands) {
            for (std::size_t at = 0; at <= 40; ++at) {
                std::string before = "Q";
                before += letters(at);
                const std::string after = letters(40 - at) + "Z";
                const std::string line = before + stand.bytes + after;
                const std::string doc = code ? "```\n" + line + "\n```\n" : line + "\n";
                const Output out = render_markdown(doc, options);
                const std::string where = std::string(stand.name) + " after " + std::to_string(at) +
                                          (code ? " in code" : " in text");
                ASSERT_EQ(out.status, STATUS_OK) << where;
                EXPECT_NE(out.bytes.find(before + stand.shown + after), std::string::npos)
                    << where << ": " << visible(out.bytes);
                EXPECT_EQ(render_markdown_reads(doc, 1, options).bytes, out.bytes) << where;
                EXPECT_EQ(render_markdown_reads(doc, 17, options).bytes, out.bytes) << where;
            }
        }
    }
}

}  // namespace
