// Code blocks of a document as this library's parser finds them, compared
// line by line with the block structure that a reference Markdown parser
// (cmark, run as a separate program) gives for the same document.
//
// Both sides are reduced to one record per source line: is the line an
// opening fence, a code line or a closing fence, which block it belongs to,
// in how many list items that block stands, and the code text the line
// contributes. Lines where the two disagree form difference regions (a run
// of disagreeing lines, widened over every block it touches: one cause
// usually shifts everything up to the point where both agree again). Each
// region is then checked against the dialect's known differences, each a
// named check on the document itself; a region no known difference
// accounts for is unexplained.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlo::test {

enum class CodeRole { none, open_fence, code, close_fence };

struct CodeLine {
    CodeRole role = CodeRole::none;
    int block = -1;    // which code block, counted from 0 in document order
    std::string text;  // the line's code text (code lines only)
    int items = 0;     // list items the block stands in
};

// Inclusive range of 0-based line numbers.
struct LineRange {
    std::size_t first = 0;
    std::size_t last = 0;
    bool contains(std::size_t line) const { return first <= line && line <= last; }
};

// A code block as the reference parser reports it.
struct ReferenceBlock {
    LineRange lines;   // opening fence (if any) to closing fence or last code line
    std::size_t column = 0;  // 0-based byte column of the block's start on its first line
    bool fenced = false;
    char fence_char = 0;     // '`' or '~' for a fenced block
    std::string info;
};

struct ReferenceView {
    std::vector<CodeLine> lines;
    std::vector<ReferenceBlock> blocks;
    std::vector<ReferenceBlock> html_blocks;  // lines and start column only
    std::vector<LineRange> setext_headings;
    std::vector<bool> covered;  // the line belongs to some leaf block (nothing for a link definition)
};

struct LibraryView {
    std::vector<CodeLine> lines;
    std::size_t blocks = 0;
    std::vector<std::size_t> chart_lines;  // lines on which a chart was emitted
    std::vector<LineRange> tables;         // lines drawn as a table
    std::size_t front_matter_lines = 0;    // leading lines dropped as front matter
};

// The source lines (split at line feeds, carriage returns removed).
std::vector<std::string> source_lines(std::string_view document);

// Where cmark is, or empty when it is not installed.
std::string reference_program();
// Runs cmark over the document; nothing when it fails.
std::optional<ReferenceView> reference_view(const std::string &program, std::string_view document,
                                            std::size_t line_count);
// Parses the document line by line through the library's parser.
LibraryView library_view(std::string_view document, std::size_t line_count);

// A known difference between this dialect and CommonMark: a name, why the
// dialect differs, and how to show on the document that it is the cause of
// a region. Most are shown by a counterfactual: `rewrite` changes the
// document (within its lines, so that line numbers stay) until cmark reads
// the construct the way this dialect does ("\<div>" is text to both); when
// cmark then agrees with this parser on every line of the region, the
// construct was its cause. Constructs that exist only in this dialect are
// shown by `applies`, a test at the region's first line.
struct Comparison;
struct KnownDifference {
    const char *name;
    const char *reason;
    // Rewrites `lines` given cmark's and this parser's view of them; false
    // when there is nothing (left) to rewrite.
    bool (*rewrite)(const ReferenceView &, const LibraryView &, std::vector<std::string> &lines);
    bool (*applies)(const Comparison &, std::size_t first_line);
};

struct Region {
    LineRange lines;
    const KnownDifference *known = nullptr;  // null: unexplained
};

struct Comparison {
    std::vector<std::string> source;
    ReferenceView reference;
    LibraryView library;
    std::vector<Region> regions;
    std::size_t identical_blocks = 0;  // reference blocks with no difference on their lines
};

const std::vector<KnownDifference> &known_differences();

// The regions where the two views differ, not yet classified.
Comparison compare_views(std::vector<std::string> source, ReferenceView reference, LibraryView library);
// Puts each region down to a known difference where one accounts for it.
void classify_regions(Comparison &comparison, const std::string &program);
// Both parsers over one document, compared and classified; nothing when
// cmark fails.
std::optional<Comparison> compare_document(const std::string &program, std::string_view document);

// A readable account of one region: the source lines and what each parser
// made of them.
std::string describe_region(const Comparison &comparison, const Region &region);

}  // namespace tavlo::test
