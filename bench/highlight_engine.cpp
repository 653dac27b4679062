// The colouring engine's own rate against the rate through tavlo's module,
// on the same lines of code:
//
//     bench_highlight_engine FILE INFO DEFINITION [RUNS]
//
// FILE holds code (no fences), INFO is the word after a fence ("c++") and
// DEFINITION the name of KSyntaxHighlighting's definition it selects
// ("C++"). Prints two numbers, megabytes of code per second of processor
// time, best of RUNS (default 3): KSyntaxHighlighting's highlightLine over
// the lines already in UTF-16, with nothing done per piece it reports
// beyond reading its style; and the module's entry points as code_block.cpp
// calls them (UTF-8 in, the kind of every byte out). What the second loses
// against the first is ours; the rest of the tool's cost shows in
// `bench/run --code-only` against plain code.
#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/State>
#include <QString>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/code_highlighter.h"

namespace ksh = KSyntaxHighlighting;

namespace {

double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct BareHighlighter final : ksh::AbstractHighlighter {
    using ksh::AbstractHighlighter::highlightLine;
    long styles = 0;
    void applyFormat(int, int, const ksh::Format &format) override { styles += format.textStyle(); }
};

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

template <typename Pass>
double best_rate(std::size_t bytes, int runs, Pass pass) {
    double best = 0;
    for (int run = 0; run < runs; ++run) {
        const double start = cpu_seconds();
        pass();
        best = std::max(best, static_cast<double>(bytes) / 1e6 / (cpu_seconds() - start));
    }
    return best;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_highlight_engine FILE INFO DEFINITION [RUNS]\n");
        return 2;
    }
    // The module built beside the library, unless the environment chooses one.
    setenv("TAVLO_HIGHLIGHT_MODULE", TAVLO_HIGHLIGHT_MODULE_FILE, 0);
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string_view> lines = lines_of(text);
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;

    const ksh::Repository repository;
    const ksh::Definition definition = repository.definitionForName(QString::fromUtf8(argv[3]));
    if (!definition.isValid()) {
        std::fprintf(stderr, "bench_highlight_engine: no definition named %s\n", argv[3]);
        return 1;
    }
    std::vector<QString> units;
    for (const std::string_view line : lines) {
        units.push_back(QString::fromUtf8(line.data(), static_cast<int>(line.size())));
    }
    BareHighlighter bare;
    bare.setDefinition(definition);
    const double engine = best_rate(text.size(), runs, [&] {
        ksh::State state;
        for (const QString &line : units) state = bare.highlightLine(line, state);
    });

    if (!tavlo::load_code_highlighting()) {
        std::fprintf(stderr, "bench_highlight_engine: %s\n", tavlo::code_highlighting_failure());
        return 1;
    }
    std::vector<tavlo::CodeKind> kinds;
    const double module = best_rate(text.size(), runs, [&] {
        tavlo::CodeHighlighter *highlighter = tavlo::open_code_highlighter(argv[2]);
        if (highlighter == nullptr) std::abort();
        for (const std::string_view line : lines) {
            kinds.resize(line.size() + 1);
            tavlo::highlight_code_line(*highlighter, line.data(), line.size(), kinds.data());
        }
        tavlo::close_code_highlighter(highlighter);
    });
    std::printf("%.2f %.2f\n", engine, module);
    return bare.styles < 0 ? 1 : 0;
}
