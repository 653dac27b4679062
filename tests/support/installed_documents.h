// The Markdown documents that tests run over: the ones checked in under
// tests/fixtures (the real-world corpus of tests/fixtures/corpus among
// them) and, for the tests named "...SystemDocs" (ctest label system-docs),
// the ones installed on the machine.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tavlo_test {

// Every ".md" file (and ".md.gz" where `compressed`) under `root`, sorted;
// none when `root` does not exist.
std::vector<std::filesystem::path> markdown_documents_under(const std::filesystem::path &root,
                                                            bool compressed = false);

// Every Markdown document checked in under tests/fixtures.
std::vector<std::filesystem::path> fixture_documents();
// The real-world documents of tests/fixtures/corpus (their origins and
// licences are listed in its SOURCES.md, which is not one of them).
std::vector<std::filesystem::path> corpus_documents();
// The Markdown documents installed under /usr/share/doc (".md" and
// ".md.gz"); only for tests named "...SystemDocs", which skip when there
// are none.
std::vector<std::filesystem::path> installed_documents();

// Up to `cap` bytes of a document; a ".gz" file is read through gzip (empty
// when that fails).
std::string read_document(const std::filesystem::path &path, std::size_t cap);

}  // namespace tavlo_test
