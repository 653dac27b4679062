#include "split_cases.h"

#include <algorithm>
#include <filesystem>

#include "installed_documents.h"

namespace tavlo_test {
namespace {

std::vector<std::filesystem::path> fixture_documents() {
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(TAVLO_FIXTURES, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".md") paths.push_back(it->path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<SplitCase> collect() {
    std::vector<SplitCase> cases{{"sample", kSplitSample}};
    for (const auto &path : fixture_documents()) {
        cases.push_back({path.string(), read_document(path, 1 << 16)});
    }
    const auto installed = installed_documents();
    const std::size_t step = std::max<std::size_t>(installed.size() / 12, 1);
    for (std::size_t i = 0; i < installed.size(); i += step) {
        cases.push_back({installed[i].string(), read_document(installed[i], 1 << 15)});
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
