// Code blocks of real documents against a reference parser: for every
// document, where code blocks start and end and which text is inside them
// must be what cmark finds, except where one of the dialect's known
// differences (reference_blocks.cpp) is the cause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>

#include "installed_documents.h"
#include "reference_blocks.h"

namespace tavlo::test {
namespace {

struct Tally {
    std::size_t documents = 0;
    std::size_t reference_blocks = 0;
    std::size_t library_blocks = 0;
    std::size_t identical_blocks = 0;
    std::map<std::string, std::size_t> known;
    std::size_t unexplained = 0;
    std::string report;  // the unexplained regions, document by document
};

constexpr std::size_t kReportLimit = 60000;

void check_document(const std::string &program, const std::string &name, const std::string &document, Tally &tally) {
    const std::optional<Comparison> compared = compare_document(program, document);
    if (!compared) {
        ADD_FAILURE() << "cmark failed on " << name;
        return;
    }
    const Comparison &c = *compared;
    ++tally.documents;
    tally.reference_blocks += c.reference.blocks.size();
    tally.library_blocks += c.library.blocks;
    tally.identical_blocks += c.identical_blocks;
    // TAVLO_REFERENCE_ALL=1 lists every region, the explained ones too (to
    // check what each known difference is taken to explain).
    static const bool list_all = std::getenv("TAVLO_REFERENCE_ALL") != nullptr;
    for (const Region &region : c.regions) {
        if (list_all) std::cout << "== " << name << " " << describe_region(c, region);
        if (region.known != nullptr) {
            ++tally.known[region.known->name];
            continue;
        }
        ++tally.unexplained;
        if (tally.report.size() < kReportLimit) tally.report += "== " + name + " " + describe_region(c, region);
    }
}

void print_and_judge(const std::string &label, const Tally &tally) {
    std::string summary = label + ": " + std::to_string(tally.documents) + " documents; code blocks: " +
                          std::to_string(tally.reference_blocks) + " from cmark, " +
                          std::to_string(tally.library_blocks) + " from tavlo, " +
                          std::to_string(tally.identical_blocks) + " identical; differences:";
    for (const KnownDifference &known : known_differences()) {
        const auto it = tally.known.find(known.name);
        summary += ' ';
        summary += known.name;
        summary += ' ';
        summary += std::to_string(it == tally.known.end() ? 0 : it->second);
        summary += ',';
    }
    summary += " unexplained ";
    summary += std::to_string(tally.unexplained);
    std::cout << summary << "\n";
    EXPECT_EQ(tally.unexplained, 0u) << summary << "\n" << tally.report
                                     << (tally.report.size() >= kReportLimit ? "(more left out)\n" : "");
}

bool markdown_name(const std::filesystem::path &path) {
    const std::string name = path.filename().string();
    return name.ends_with(".md") || name.ends_with(".md.gz") || name.ends_with(".markdown");
}

std::vector<std::filesystem::path> fixture_documents() {
    std::vector<std::filesystem::path> paths;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(TAVLO_FIXTURES)) {
        if (entry.is_regular_file() && markdown_name(entry.path())) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

class ReferenceBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        if (program.empty()) GTEST_SKIP() << "cmark is not installed; the comparison with a reference parser does not run";
    }

    // cmark's view of the document against this parser's, after `edit` has
    // changed the latter; classified.
    Comparison compare_edited(std::string_view document, const std::function<void(LibraryView &)> &edit) {
        std::vector<std::string> source = source_lines(document);
        std::optional<ReferenceView> reference = reference_view(program, document, source.size());
        EXPECT_TRUE(reference.has_value());
        LibraryView library = library_view(document, source.size());
        edit(library);
        Comparison c = compare_views(std::move(source), reference.value_or(ReferenceView{}), std::move(library));
        classify_regions(c, program);
        return c;
    }

    const std::string program = reference_program();
};

std::vector<std::string> region_kinds(const Comparison &c, std::string &described) {
    std::vector<std::string> kinds;
    for (const Region &region : c.regions) {
        kinds.emplace_back(region.known != nullptr ? region.known->name : "");
        described += describe_region(c, region);
    }
    return kinds;
}

// A difference each known one causes, put down to it by checking the
// document; and the same kinds of construct where they make no difference.
TEST_F(ReferenceBlocks, PutsEachDifferenceDownToItsCause) {
    struct Case {
        std::string_view document;
        std::vector<std::string> kinds;  // of the regions in order
    };
    const std::vector<Case> cases = {
        {"```js\nlet a;\n```\n\n    indented\n\n> ```\n> quoted\n", {}},
        {"text\n\n    one\n\n\n    two\n\n", {}},  // the blank lines inside arrive with "two"
        {"~~~\ncode\n~~~\n", {"tilde fence"}},
        {"- item\n\n  ~~~\n  code\n  ~~~\n", {"tilde fence"}},
        {"<div>\n```\nnot code\n```\n</div>\n", {"HTML block"}},
        {"<!--\n\n    not code\n-->\n", {"HTML block"}},
        {"<div>\n\n</div>\n", {}},
        {"---\nkey: |\n\n    folded\n---\n", {"front matter"}},
        {"```tvl-bar-chart\na: 1\n```\n", {"chart fence"}},
        {"- item\n\n      | a | b |\n      |---|---|\n      | 1 | 2 |\n", {"pipe table"}},
    };
    for (const Case &test : cases) {
        const std::optional<Comparison> c = compare_document(program, test.document);
        ASSERT_TRUE(c.has_value());
        std::string described;
        EXPECT_EQ(region_kinds(*c, described), test.kinds) << test.document << "\n" << described;
    }
}

// Constructs whose difference shows only once a paragraph takes indented
// lines as its continuation; the parser's own reading is replaced by that
// one here, so the check does not depend on it.
TEST_F(ReferenceBlocks, PutsADifferenceAfterAParagraphDownToItsCause) {
    struct Case {
        std::string_view document;
        std::size_t code_line;  // cmark's code line, which this dialect continues the paragraph with
        const char *kind;
    };
    const std::vector<Case> cases = {
        {"Title\n=====\n    code\n", 2, "setext heading"},
        {"Title\n-----\n    code\n", 2, nullptr},  // a thematic break here too
    };
    for (const Case &test : cases) {
        const Comparison c =
            compare_edited(test.document, [&](LibraryView &library) { library.lines[test.code_line] = CodeLine{}; });
        std::string described;
        EXPECT_EQ(region_kinds(c, described), std::vector<std::string>{test.kind != nullptr ? test.kind : ""})
            << test.document << "\n" << described;
    }
}

// A link reference definition is text here and nothing in cmark; no case
// is known where that moves a code block, but the rewrite is there for one.
TEST_F(ReferenceBlocks, LinkDefinitionsAreRewrittenAsText) {
    const std::string_view document = "[a]: https://example.org\n\n> [b]:\n> /b\n\n[c] and [d]\n";
    std::vector<std::string> lines = source_lines(document);
    std::optional<ReferenceView> reference = reference_view(program, document, lines.size());
    ASSERT_TRUE(reference.has_value());
    const auto known = std::find_if(known_differences().begin(), known_differences().end(),
                                    [](const KnownDifference &k) { return k.name == std::string("link reference definition"); });
    ASSERT_NE(known, known_differences().end());
    EXPECT_TRUE(known->rewrite(*reference, library_view(document, lines.size()), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"\\[a]: https://example.org", "", "> \\[b]:", "> /b", "", "[c] and [d]"}));
}

TEST_F(ReferenceBlocks, ReportsADifferenceNoKnownOneExplains) {
    // As if the parser had kept the closing fence as code and run on.
    const Comparison c = compare_edited("text\n\n```\ncode\n```\n\nafter\n", [](LibraryView &library) {
        ASSERT_EQ(library.lines[3].role, CodeRole::code);
        library.lines[4] = CodeLine{CodeRole::code, library.lines[3].block, "```"};
        library.lines[5] = CodeLine{CodeRole::code, library.lines[3].block, ""};
        library.lines[6] = CodeLine{CodeRole::code, library.lines[3].block, "after"};
    });
    ASSERT_EQ(c.regions.size(), 1u);
    EXPECT_EQ(c.regions[0].known, nullptr);
    EXPECT_EQ(c.regions[0].lines.first, 4u);
    EXPECT_EQ(c.regions[0].lines.last, 6u);
    EXPECT_EQ(c.identical_blocks, 0u);
}

TEST_F(ReferenceBlocks, CheckedInDocuments) {
    Tally tally;
    for (const std::filesystem::path &path : fixture_documents()) {
        check_document(program, std::filesystem::relative(path, TAVLO_FIXTURES).string(),
                       tavlo_test::read_document(path, 1 << 24), tally);
    }
    print_and_judge("checked-in documents", tally);
}

// Runs under the ctest label system-docs. TAVLO_REFERENCE_DIR=dir reads the
// documents of another directory instead (to narrow a difference down).
TEST_F(ReferenceBlocks, SystemDocs) {
    const char *other = std::getenv("TAVLO_REFERENCE_DIR");
    const std::string root = other != nullptr ? other : "/usr/share/doc";
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (markdown_name(it->path()) && it->is_regular_file(ec)) paths.push_back(it->path());
    }
    if (paths.empty()) GTEST_SKIP() << "no Markdown documents under " << root;
    std::sort(paths.begin(), paths.end());
    Tally tally;
    for (const std::filesystem::path &path : paths) {
        const std::string document = tavlo_test::read_document(path, 1 << 24);
        if (!document.empty()) check_document(program, path.string(), document, tally);
    }
    print_and_judge("documents under " + root, tally);
}

}  // namespace
}  // namespace tavlo::test
