// Renders one file through the library into memory and prints the best
// throughput of a few runs (in processor time), for the report of bench/run:
//
//   bench_render_to_memory FILE styled|boring|html WIDTH RUNS
//
// prints "<MB/s> <output bytes>" on one line (0 output bytes when the
// format wrote nothing), or a message and exit status 1.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "tavlo.h"

namespace {

struct Reader {
    const std::string *text;
    std::size_t position;
};

size_t read_chunk(void *user, void *buffer, size_t capacity, int *) {
    auto *reader = static_cast<Reader *>(user);
    const std::size_t n = std::min(capacity, reader->text->size() - reader->position);
    std::memcpy(buffer, reader->text->data() + reader->position, n);
    reader->position += n;
    return n;
}

int append(void *user, const void *bytes, size_t length) {
    static_cast<std::string *>(user)->append(static_cast<const char *>(bytes), length);
    return 0;
}

// Processor time of this process: the machine may be busy with other work.
double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fputs("usage: bench_render_to_memory FILE styled|boring|html WIDTH RUNS\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string_view mode = argv[2];
    RendererOptions options;
    renderer_options_defaults(&options);
    options.width = std::atoi(argv[3]);
    options.boring = mode == "boring" ? 1 : 0;
    const int runs = std::max(1, std::atoi(argv[4]));
    Renderer *renderer = nullptr;
    if (create_renderer(mode == "html" ? FORMAT_HTML : FORMAT_ANSI, &options, &renderer) != STATUS_OK) {
        std::fputs("create_renderer failed\n", stderr);
        return 1;
    }
    std::string out;
    out.reserve(text.size() * 4);
    double best = 0.0;
    for (int run = 0; run < runs; ++run) {
        out.clear();
        Reader reader{&text, 0};
        const Source source{&reader, read_chunk};
        const Sink sink{&out, append};
        const double start = cpu_seconds();
        const Status status = renderer->render(renderer, &source, &sink);
        const double took = std::max(cpu_seconds() - start, 1e-9);
        if (status != STATUS_OK) {
            std::fprintf(stderr, "render: %s\n", renderer->last_error(renderer));
            renderer->destroy(renderer);
            return 1;
        }
        best = std::max(best, static_cast<double>(text.size()) / 1e6 / took);
    }
    renderer->destroy(renderer);
    std::printf("%.2f %zu\n", best, out.size());
    return 0;
}
