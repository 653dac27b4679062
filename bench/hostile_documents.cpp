// Documents written to make a renderer slow or its output huge. Each case
// reports the time per document and, as counters, the input size and the
// output bytes per input byte; the pairs to compare are a long URL-like
// word against a plain word of the same length, and quotes nested 2000 deep
// against the same words unquoted.
#include <benchmark/benchmark.h>

#include <string>

#include "render_support.h"
#include "tavlo.h"

namespace {

using tavlo::bench::Discard;
using tavlo::bench::Reader;

constexpr std::size_t kLongWord = 1600000;
constexpr int kQuoteDepth = 2000;
constexpr int kQuotedWords = 2000;

std::string long_word(const char *head) { return head + std::string(kLongWord, 'x') + "\n"; }

std::string quoted_words(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "> ";
    for (int i = 0; i < kQuotedWords; ++i) text += i == 0 ? "word" : " word";
    return text + "\n";
}

void render_text(benchmark::State &state, const std::string &text, int width) {
    RendererOptions options;
    renderer_options_defaults(&options);
    options.width = width;
    Renderer *renderer = nullptr;
    if (create_renderer(FORMAT_ANSI, &options, &renderer) != STATUS_OK) {
        state.SkipWithError("create_renderer failed");
        return;
    }
    Discard discard;
    for (auto _ : state) {
        Reader reader{&text, 0};
        Source source{&reader, tavlo::bench::read_chunk};
        Sink sink{&discard, tavlo::bench::discard_write};
        if (renderer->render(renderer, &source, &sink) != STATUS_OK) {
            state.SkipWithError(renderer->last_error(renderer));
            break;
        }
    }
    renderer->destroy(renderer);
    const double runs = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["input_KB"] = static_cast<double>(text.size()) / 1e3;
    state.counters["out_per_in"] =
        static_cast<double>(discard.bytes) / (runs * static_cast<double>(text.size()));
}

void BM_LongUrlLikeWord(benchmark::State &state) { render_text(state, long_word("a/b."), 40); }
void BM_LongPlainWord(benchmark::State &state) { render_text(state, long_word("abcd"), 40); }
void BM_DeepQuotes(benchmark::State &state) { render_text(state, quoted_words(kQuoteDepth), 80); }
void BM_UnquotedWords(benchmark::State &state) { render_text(state, quoted_words(0), 80); }

}  // namespace

BENCHMARK(BM_LongUrlLikeWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongPlainWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepQuotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnquotedWords)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
