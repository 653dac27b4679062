#include "installed_documents.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace tavlo_test {

std::vector<std::filesystem::path> installed_documents() {
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/doc", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool markdown = name.ends_with(".md") || name.ends_with(".md.gz");
        if (markdown && it->is_regular_file(ec)) paths.push_back(it->path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string read_document(const std::filesystem::path &path, std::size_t cap) {
    std::string data;
    if (path.extension() != ".gz") {
        std::ifstream in(path, std::ios::binary);
        data.resize(cap);
        in.read(data.data(), static_cast<std::streamsize>(cap));
        data.resize(static_cast<std::size_t>(in.gcount()));
        return data;
    }
    std::string quoted = "'";
    for (char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    FILE *pipe = popen(("gzip -dc -- " + quoted + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return data;
    char buffer[65536];
    std::size_t n;
    while (data.size() < cap && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        data.append(buffer, std::min(n, cap - data.size()));
    }
    const int status = pclose(pipe);
    if (status != 0 && data.size() < cap) data.clear();
    return data;
}

}  // namespace tavlo_test
