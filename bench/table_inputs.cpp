// Tables built to stress the table layer, cell rendering and column layout:
// 300 columns, many rows, one very long word, one cell of many words, many
// small tables, an
// unterminated code span and runs of unmatched brackets and backticks. Each
// input is generated at a range of sizes, so the reported time per byte
// shows whether the work grows in proportion to the input.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "tavlo.h"

namespace {

// The header, delimiter and one row of 300 cells are built once, and each of the `rows` lines
// repeats that row, so the input grows linearly with rows.
std::string wide_table(int64_t rows) {
    std::string header = "|";
    std::string delimiter = "|";
    std::string row = "|";
    for (int i = 0; i < 300; ++i) {
        header += " c" + std::to_string(i) + " |";
        delimiter += "---|";
        row += " value " + std::to_string(i) + " |";
    }
    std::string text = header + "\n" + delimiter + "\n";
    for (int64_t i = 0; i < rows; ++i) text += row + "\n";
    return text;
}

std::string long_table(int64_t rows) {
    // The delimiter aligns the three columns left, centre and right. Every row carries emphasis, a
    // link and a code span, so inline rendering inside cells is exercised.
    std::string text = "| a | b | c |\n|:--|:-:|--:|\n";
    for (int64_t i = 0; i < rows; ++i) {
        text += "| row " + std::to_string(i) + " | some *text* in [a link](http://e.com) | `code` |\n";
    }
    return text;
}

std::string long_word(int64_t bytes) {
    // One cell holds `bytes` x characters with no break point, beside a short cell.
    return "| a | b |\n|---|---|\n| " + std::string(static_cast<std::size_t>(bytes), 'x') + " | y |\n";
}

// One cell of many words, wrapped into many cell lines.
std::string long_cell(int64_t words) {
    // The whole cell is a single emphasis span: the one opened at the start closes only after the
    // last word.
    std::string text = "| a | b |\n|---|---|\n| *";
    for (int64_t i = 0; i < words; ++i) text += "word ";
    return text + "* | y |\n";
}

std::string many_tables(int64_t tables) {
    std::string text;
    // A blank line after each table makes `tables` separate tables rather than one growing table.
    for (int64_t i = 0; i < tables; ++i) text += "| a | b |\n|---|---|\n| 1 | 2 |\n\n";
    return text;
}

std::string open_code_span(int64_t words) {
    // The backtick opened at the start of the cell never gets a closing run.
    std::string text = "| a | b |\n|---|---|\n| `";
    for (int64_t i = 0; i < words; ++i) text += "word ";
    return text + "| y |\n";
}

std::string unmatched_openers(int64_t count) {
    std::string text = "| a | b |\n|---|---|\n| ";
    // Odd i adds "[ ", and even i adds a run of i % 50 + 1 backticks. The runs are therefore 1, 3,
    // ... 49 long, and they start again at 1 when i = 50.
    for (int64_t i = 0; i < count; ++i) text += (i % 2) ? "[ " : std::string(static_cast<std::size_t>(i % 50 + 1), '`') + " ";
    return text + "| y |\n";
}

int discard(void *, const void *, size_t) { return 0; }

void render_document(benchmark::State &state, const std::string &document, int32_t buffer) {
    RendererOptions options;
    renderer_options_defaults(&options);
    options.table_buffer = buffer;
    Renderer *renderer = nullptr;
    if (create_renderer(FORMAT_ANSI, &options, &renderer) != STATUS_OK) {
        state.SkipWithError("renderer creation failed");
        return;
    }
    // Output is dropped, and discard never reads the null user pointer.
    const Sink sink{nullptr, discard};
    for (auto _ : state) {
        // The position restarts at 0 on each iteration, so every render reads the whole document.
        struct Text {
            const std::string *text;
            std::size_t position;
        } text{&document, 0};
        // A lambda with no captures converts to the plain function pointer that Source takes.
        const Source source{&text, [](void *user, void *into, size_t capacity, int *) -> size_t {
                                auto &t = *static_cast<Text *>(user);
                                const std::size_t n = std::min(capacity, t.text->size() - t.position);
                                t.text->copy(static_cast<char *>(into), n, t.position);
                                t.position += n;
                                return n;
                            }};
        if (renderer->render(renderer, &source, &sink) != STATUS_OK) {
            state.SkipWithError("render failed");
            break;
        }
    }
    // Counting input bytes makes the reported rate per input byte, so the sizes of one generator
    // can be compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(document.size()));
    renderer->destroy(renderer);
}

template <std::string (*make)(int64_t)>
void table_input(benchmark::State &state) {
    // Argument 0 is the size passed to the generator, and argument 1 is the table buffer mode.
    render_document(state, make(state.range(0)), static_cast<int32_t>(state.range(1)));
}

// Registers three sizes for each buffer mode, six runs in all: small = 16 gives 16, 64 and 256.
void sizes(benchmark::internal::Benchmark *bench, int64_t small) {
    for (const int64_t buffer : {TABLE_BUFFER_FULL, TABLE_BUFFER_ROW}) {
        for (int64_t size = small; size <= small * 16; size *= 4) bench->Args({size, buffer});
    }
    bench->Unit(benchmark::kMillisecond);
}

}  // namespace

// Each generator gets its own starting size, and its sizes run up to 16 times that.
BENCHMARK_TEMPLATE(table_input, wide_table)->Apply([](auto *b) { sizes(b, 16); });
BENCHMARK_TEMPLATE(table_input, long_table)->Apply([](auto *b) { sizes(b, 3125); });
BENCHMARK_TEMPLATE(table_input, long_word)->Apply([](auto *b) { sizes(b, 6250); });
BENCHMARK_TEMPLATE(table_input, long_cell)->Apply([](auto *b) { sizes(b, 12500); });
BENCHMARK_TEMPLATE(table_input, many_tables)->Apply([](auto *b) { sizes(b, 625); });
BENCHMARK_TEMPLATE(table_input, open_code_span)->Apply([](auto *b) { sizes(b, 1250); });
BENCHMARK_TEMPLATE(table_input, unmatched_openers)->Apply([](auto *b) { sizes(b, 1250); });

BENCHMARK_MAIN();
