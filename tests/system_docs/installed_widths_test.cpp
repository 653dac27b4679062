// The width property (width_property.h) over the Markdown documents
// installed under /usr/share/doc; skipped where there are none.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "installed_documents.h"
#include "width_property.h"

namespace {

// Lines still wider than the width in the installed documents, known and
// shown by the test: a strong span followed by ":" at the start of a line,
// a code line in a quote whose lead word looks like a list marker, and a
// bare URL with its period at the edge. The count may only go down.
constexpr int kKnownUnexplained = 26;

TEST(InstalledDocumentWidths, SystemDocsNoLineWiderThanTheWidth) {
    const auto paths = tavlo_test::installed_documents();
    if (paths.empty()) GTEST_SKIP() << "no Markdown documents installed under /usr/share/doc";
    std::vector<std::string> documents;
    std::vector<std::string> names;
    for (const auto &path : paths) {
        std::string doc = tavlo_test::read_document(path, 256 * 1024);
        if (doc.empty()) continue;
        documents.push_back(std::move(doc));
        names.push_back(path.string());
    }
    const tavlo_test::WidthCounts counts = tavlo_test::check_widths(documents, names);
    std::printf("%s\n", counts.summary().c_str());
    if (counts.faults > 0) std::printf("%s", counts.first_faults.c_str());
    EXPECT_LE(counts.faults, kKnownUnexplained) << counts.first_faults;
}

}  // namespace
