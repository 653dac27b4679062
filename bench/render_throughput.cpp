// Terminal rendering throughput over a large real document: the Markdown
// files installed under /usr/share/doc, concatenated at run time (a built-in
// sample repeated when none are installed). Reports MB/s, and as counters
// the peak memory through a counting allocator, the allocations per
// megabyte of input and the sink writes per kilobyte of input.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render_support.h"
#include "tavlo.h"

namespace {

using tavlo::bench::Discard;
using tavlo::bench::Reader;
using tavlo::bench::discard_write;
using tavlo::bench::read_chunk;

// Files stop being read once the corpus reaches this size. The check runs after a whole file is
// appended, so the corpus can end up larger.
constexpr std::size_t kCorpusTarget = 8u << 20;  // about 8 MiB

// Covers a heading, inline styles, a link, a paragraph long enough to wrap, quotes, a nested list
// and a fence. It is repeated until the corpus holds at least 1 MiB (1048576 bytes) when no
// Markdown file was found.
const char *const kFallback =
    "# Heading\n\nSome *emphasis*, **strong**, `code` and a [link](http://x.invalid/a).\n"
    "A second line of the same paragraph that is long enough to wrap twice at eighty columns "
    "of output width, with words of several lengths.\n\n> quoted text\n> more quoted text\n\n"
    "- item one\n- item two\n  1. nested\n\n```\nint main(int argc, char **argv) { return 0; }\n"
    "```\n\n";

std::string build_corpus() {
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    // Any filesystem error, from the iterator or from is_regular_file, leaves ec set and ends the
    // walk; the files found so far are kept.
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/doc", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".md") paths.push_back(it->path());
    }
    // Sorting fixes the reading order, so the files kept under the target are the same on every
    // run on one machine.
    std::sort(paths.begin(), paths.end());
    std::string corpus;
    for (const auto &path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        corpus += buffer.str();
        // Blank lines between files keep one file's last block from running into the next file's
        // first.
        corpus += "\n\n";
        if (corpus.size() >= kCorpusTarget) break;
    }
    if (corpus.empty()) {
        while (corpus.size() < (1u << 20)) corpus += kFallback;
    }
    return corpus;
}

const std::string &corpus() {
    // Built once, on first use, and shared by all three benchmarks so that they measure identical
    // text. The build happens before each timed loop starts.
    static const std::string text = build_corpus();
    return text;
}

// Byte totals kept by the allocator hooks: live is what is outstanding now, peak is its highest
// value, and allocations counts allocate and reallocate calls.
struct Counting {
    std::size_t live = 0;
    std::size_t peak = 0;
    std::size_t allocations = 0;
};

void *count_allocate(void *user, size_t size) {
    auto *c = static_cast<Counting *>(user);
    c->live += size;
    c->peak = std::max(c->peak, c->live);
    c->allocations += 1;
    return std::malloc(size);
}

void *count_reallocate(void *user, void *block, size_t old_size, size_t new_size) {
    auto *c = static_cast<Counting *>(user);
    // The renderer passes the block's old size, so live moves by the difference: growing a block
    // from 100 to 160 bytes adds 60.
    c->live = c->live - old_size + new_size;
    c->peak = std::max(c->peak, c->live);
    c->allocations += 1;
    return std::realloc(block, new_size);
}

void count_release(void *user, void *block, size_t size) {
    auto *c = static_cast<Counting *>(user);
    // Frees do not lower allocations, which counts calls rather than outstanding blocks.
    c->live -= size;
    std::free(block);
}

void render_corpus(benchmark::State &state, int width, bool boring) {
    const std::string &text = corpus();
    Counting counting;
    RendererOptions options;
    renderer_options_defaults(&options);
    options.width = width;
    options.boring = boring ? 1 : 0;
    options.allocator = AllocatorHooks{&counting, count_allocate, count_reallocate, count_release};
    Renderer *renderer = nullptr;
    if (create_renderer(FORMAT_ANSI, &options, &renderer) != STATUS_OK) {
        state.SkipWithError("create_renderer failed");
        return;
    }
    Discard discard;
    // Allocations made while creating the renderer are left out of the per-megabyte rate, though
    // peak still includes them.
    const std::size_t allocations_before = counting.allocations;
    for (auto _ : state) {
        Reader reader{&text, 0};
        Source source{&reader, read_chunk};
        Sink sink{&discard, discard_write};
        if (renderer->render(renderer, &source, &sink) != STATUS_OK) {
            state.SkipWithError(renderer->last_error(renderer));
            break;
        }
    }
    renderer->destroy(renderer);
    const double runs = static_cast<double>(state.iterations());
    const double megabytes = static_cast<double>(text.size()) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["input_MB"] = megabytes;
    state.counters["peak_KiB"] = static_cast<double>(counting.peak) / 1024.0;
    // Averaged over the runs: 10 runs over 8 MB with 400000 allocations gives 5000 per MB.
    state.counters["allocs_per_MB"] =
        static_cast<double>(counting.allocations - allocations_before) / (runs * megabytes);
    state.counters["writes_per_KB"] =
        static_cast<double>(discard.writes) / (runs * static_cast<double>(text.size()) / 1e3);
    // Total bytes written divided by total bytes read, across all runs.
    state.counters["out_per_in"] =
        static_cast<double>(discard.bytes) / (runs * static_cast<double>(text.size()));
}

void BM_RenderStyled80(benchmark::State &state) { render_corpus(state, 80, false); }
void BM_RenderBoring80(benchmark::State &state) { render_corpus(state, 80, true); }
void BM_RenderStyled30(benchmark::State &state) { render_corpus(state, 30, false); }

}  // namespace

BENCHMARK(BM_RenderStyled80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderBoring80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderStyled30)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
