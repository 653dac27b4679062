// The width property (width_property.h) over the Markdown documents
// installed under /usr/share/doc; skipped where there are none.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "installed_documents.h"
#include "width_property.h"

namespace {

// Reads each installed document with 256 * 1024 passed to read_document, drops empty ones and
// checks the rest together. The summary and every exception are printed whatever the outcome; only
// unexplained lines fail the test, while table and one-character exceptions are just reported.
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
    std::printf("%s\n%s", counts.summary().c_str(), counts.exceptions.c_str());
    EXPECT_EQ(counts.faults, 0) << counts.faults_shown;
}

}  // namespace
