/*
 * Gathers the paths of Markdown documents by walking a directory tree, and reads a capped amount
 * of one document. fixture_documents, corpus_documents and installed_documents only fix the root
 * (and whether ".md.gz" counts) for markdown_documents_under. read_document reads plain files
 * directly and ".gz" files through a gzip shell pipe.
 */
#include "installed_documents.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace tavlo_test {

std::vector<std::filesystem::path> markdown_documents_under(const std::filesystem::path &root, bool compressed) {
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    // Any error, from opening the root or from a later step, sets `ec` and ends the walk with what
    // was found so far. So a missing root gives an empty list, not an exception.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool markdown = name.ends_with(".md") || (compressed && name.ends_with(".md.gz"));
        if (markdown && it->is_regular_file(ec)) paths.push_back(it->path());
    }
    // Sorting gives the same order whatever order the file system lists entries in.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::filesystem::path> fixture_documents() { return markdown_documents_under(TAVLO_FIXTURES); }

std::vector<std::filesystem::path> corpus_documents() {
    auto paths = markdown_documents_under(std::filesystem::path(TAVLO_FIXTURES) / "corpus");
    // This matches on file name alone, so a SOURCES.md at any depth is dropped.
    std::erase_if(paths, [](const std::filesystem::path &path) { return path.filename() == "SOURCES.md"; });
    return paths;
}

std::vector<std::filesystem::path> installed_documents() {
    return markdown_documents_under("/usr/share/doc", true);
}

std::string read_document(const std::filesystem::path &path, std::size_t cap) {
    std::string data;
    if (path.extension() != ".gz") {
        std::ifstream in(path, std::ios::binary);
        data.resize(cap);
        in.read(data.data(), static_cast<std::streamsize>(cap));
        // `gcount` shrinks the buffer to what was read, so a short file keeps its real length and
        // an unopenable file gives "".
        data.resize(static_cast<std::size_t>(in.gcount()));
        return data;
    }
    std::string quoted = "'";
    // Each quote becomes '\'' (close, escaped quote, reopen) so the path stays one shell word; a'b
    // becomes 'a'\''b'.
    for (char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    FILE *pipe = popen(("gzip -dc -- " + quoted + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return data;
    char buffer[65536];
    std::size_t n;
    while (data.size() < cap && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        data.append(buffer, std::min(n, cap - data.size()));
    }
    const int status = pclose(pipe);
    // Output that stopped short of `cap` with a failing status is thrown away.
    if (status != 0 && data.size() < cap) data.clear();
    return data;
}

}  // namespace tavlo_test
