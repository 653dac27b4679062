/*
 * Builds, once, the documents for the read-split tests: the sample first, then each fixture
 * document that is not also in the corpus, then every third corpus document. collect runs on the
 * first call to split_cases, and the function-local static returns that same list on every later
 * call.
 */
#include "split_cases.h"

#include <algorithm>
#include <filesystem>

#include "installed_documents.h"

namespace tavlo_test {
namespace {

std::vector<SplitCase> collect() {
    std::vector<SplitCase> cases{{"sample", kSplitSample}};
    const auto corpus = corpus_documents();
    for (const auto &path : fixture_documents()) {
        // A fixture that is also in the corpus is left to the corpus loop, so it is included only
        // if its corpus index is a multiple of 3.
        if (std::find(corpus.begin(), corpus.end(), path) != corpus.end()) continue;
        cases.push_back({path.string(), read_document(path, 1 << 16)});
    }
    // A spread of the real-world corpus.
    for (std::size_t i = 0; i < corpus.size(); i += 3) {
        cases.push_back({corpus[i].string(), read_document(corpus[i], 1 << 15)});
    }
    return cases;
}

}  // namespace

const char *const kSplitSample =
    "# Title\n"
    "Intro paragraph with *emphasis*, **strong** and `code` spans, a [link](http://x.invalid/a?b=c)\n"
    "and a second line.\n"
    "## Second level heading that is long enough to wrap at narrow widths\n\n"
    "> quoted text that goes on\n"
    "> and on, with a lazy\n"
    "continuation line\n"
    ">\n"
    "> > nested quote\n\n"
    "- item one\n"
    "- item two that is long enough to wrap around at the chosen width\n"
    "  1. nested ordered\n"
    "  10. ten\n"
    "- [ ] open task\n"
    "- [x] done task\n\n"
    "    indented code(line, with, args);\n\n"
    "```\n"
    "- list-like code line that is far too long to fit on one line\n"
    "fn(aaaaa, bbbbb, ccccc, ddddd, eeeee, fffff);\n"
    "```\n"
    "para\n"
    "# heading right after a paragraph line\n"
    "text\n"
    "***\n"
    "after rule \xE4\xB8\xAD\xE6\x96\x87 caf\xC3\xA9 e\xCC\x81 \xF0\x9F\x98\x80 \xC3\x28 end\n";

const std::vector<SplitCase> &split_cases() {
    static const std::vector<SplitCase> cases = collect();
    return cases;
}

}  // namespace tavlo_test
