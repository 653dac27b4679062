// Charts of many items: 50000 labelled values, many of them equal, drawn in
// body order and sorted both ways, as each chart kind; and sorted charts of
// 100000 to 800000 items in pairs of equal values. The time should grow
// with the number of items times its logarithm at most.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "tavlo.h"

namespace {

constexpr int kItems = 50000;

std::string chart_document(const char *info) {
    std::string doc = "```";
    doc += info;
    doc += "\n";
    unsigned seed = 1;
    for (int i = 0; i < kItems; ++i) {
        seed = seed * 1103515245u + 12345u;
        doc += "item" + std::to_string(i) + ", " + std::to_string((seed >> 16) % 100) + "\n";
    }
    doc += "```\n";
    return doc;
}

int discard_write(void *, const void *, size_t) { return 0; }

struct Reader {
    const std::string *text;
    std::size_t position;
};

size_t read_chunk(void *user, void *buffer, size_t capacity, int *) {
    auto *r = static_cast<Reader *>(user);
    const std::size_t n = std::min(capacity, r->text->size() - r->position);
    r->text->copy(static_cast<char *>(buffer), n, r->position);
    r->position += n;
    return n;
}

void render_document(benchmark::State &state, const std::string &doc) {
    RendererOptions options;
    renderer_options_defaults(&options);
    Renderer *renderer = nullptr;
    if (create_renderer(FORMAT_ANSI, &options, &renderer) != STATUS_OK) {
        state.SkipWithError("create_renderer failed");
        return;
    }
    for (auto _ : state) {
        Reader reader{&doc, 0};
        Source source{&reader, read_chunk};
        Sink sink{nullptr, discard_write};
        if (renderer->render(renderer, &source, &sink) != STATUS_OK) {
            state.SkipWithError(renderer->last_error(renderer));
            break;
        }
    }
    renderer->destroy(renderer);
}

void render_chart(benchmark::State &state, const char *info) {
    render_document(state, chart_document(info));
    state.counters["items"] = kItems;
}

// `items` values in pairs of equal values, sorted: the time per item should
// stay flat as the chart grows.
void sorted_equal_pairs(benchmark::State &state) {
    std::string doc = "```tvl-tile-chart, sort=desc\n";
    for (int64_t i = 0; i < state.range(0); ++i) {
        doc += 'i';
        doc += std::to_string(i);
        doc += ", ";
        doc += std::to_string(i / 2);
        doc += '\n';
    }
    doc += "```\n";
    render_document(state, doc);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(sorted_equal_pairs)->Arg(100000)->Arg(200000)->Arg(400000)->Arg(800000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render_chart, bars_body_order, "tvl-bar-chart")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render_chart, bars_descending, "tvl-bar-chart,sort=desc")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render_chart, bars_ascending, "tvl-bar-chart,sort=asc")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render_chart, vertical_descending, "tvl-vertical-bar-chart,sort=desc")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render_chart, tiles_descending, "tvl-tile-chart,sort=desc")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
