// The Markdown documents installed on the machine, for tests that run over
// real documents where there are any.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tavlo_test {

// The Markdown documents installed under /usr/share/doc (".md" and
// ".md.gz"), sorted.
std::vector<std::filesystem::path> installed_documents();
// Up to `cap` bytes of a document; a ".gz" file is read through gzip (empty
// when that fails).
std::string read_document(const std::filesystem::path &path, std::size_t cap);

}  // namespace tavlo_test
