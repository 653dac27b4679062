// Feeds arbitrary bytes to the parser, once whole and once split into reads
// whose sizes the fuzzer chooses, and checks that both give the same tokens.
//
// Input layout: byte 0 gives the number n of read sizes (n % 8 + 1), the
// next n bytes are the sizes (0 counts as 1), used in turn; the rest is the
// document.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "recording_renderer.h"
#include "split_source.h"
#include "tavlo.h"

namespace {

using tavlo::fuzz::SplitSource;

std::vector<tavlo::test::RecordedToken> parse(SplitSource &input, bool &finished) {
    Parser *parser = nullptr;
    if (create_parser(nullptr, &parser) != STATUS_OK) std::abort();
    tavlo::test::RecordingRenderer recorder;
    const Source source = input.source();
    const Sink sink = tavlo::test::discard_sink();
    if (parser->parse(parser, &source, recorder.renderer(), &sink) != STATUS_OK) std::abort();
    parser->destroy(parser);
    finished = recorder.finished();
    return recorder.tokens();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<std::size_t> sizes;
    std::size_t used = 0;
    if (!tavlo::fuzz::read_sizes(data, size, sizes, used)) return 0;
    const uint8_t *document = data + used;
    const std::size_t length = size - used;

    SplitSource whole{document, length, {4096}};
    SplitSource split{document, length, sizes};
    bool whole_finished = false;
    bool split_finished = false;
    const auto expected = parse(whole, whole_finished);
    const auto got = parse(split, split_finished);
    if (!whole_finished || !split_finished) std::abort();
    for (const auto &t : expected) {
        // Text kinds always point at their bytes.
        if (!t.has_text && !t.text.empty()) std::abort();
    }
    if (expected != got) {
        const std::size_t n = std::min(expected.size(), got.size());
        std::size_t i = 0;
        while (i < n && expected[i] == got[i]) ++i;
        std::fprintf(stderr, "token sequences differ at %zu (of %zu and %zu)\n", i, expected.size(), got.size());
        std::abort();
    }
    if (expected.empty() || expected.back().kind != TOKEN_DOCUMENT_END) std::abort();
    return 0;
}
