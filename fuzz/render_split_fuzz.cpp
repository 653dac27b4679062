// Renders arbitrary documents, once read whole and once cut into reads whose
// sizes the fuzzer chooses, and checks that rendering succeeds, that both
// outputs are the same, that the output stays within a fixed multiple of
// the input, and that terminal output holds no control a document could
// have injected.
//
// Input layout: the renderer options and the document's shape
// (render_options.h), then the read sizes (split_source.h), then the text
// the document is made from (document_shapes.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "output_safety.h"
#include "render_options.h"
#include "split_source.h"
#include "tavlo.h"

namespace {

using tavlo::fuzz::SplitSource;

// Output bytes allowed per input byte, and for the document frame. Tables
// and charts pad their lines to the width, a styled chart cell costing a
// style sequence per column, so their output also grows with the width: the
// allowance per input byte gains bytes for each column of width. A chart
// whose line leaves it no room (HTML, or a prefix as wide as the line) is
// drawn 80 columns wide, so the width counted is never below that. In HTML
// charts are drawn at the content width instead, and every drawn chart cell
// may become a span of its own carrying the box drawing as gradients, some
// hundreds of bytes per terminal cell.
constexpr std::size_t kOutputPerInputByte = 64;
constexpr std::size_t kOutputPerInputBytePerColumn = 16;
constexpr std::size_t kChartColumns = 80;
constexpr std::size_t kHtmlExpansion = 32;
constexpr std::size_t kOutputAllowance = 4096;

std::size_t output_bound(int32_t format, const RendererOptions &options, std::size_t length) {
    std::size_t width = std::max<std::size_t>(
        kChartColumns, options.width > 0 ? static_cast<std::size_t>(options.width) : 0);
    if (format == FORMAT_HTML) {
        const double content = std::min<double>(options.html_content_width, HTML_CONTENT_WIDTH_MAX);
        width = std::max(width, static_cast<std::size_t>(content + 0.5));
    }
    const std::size_t per_byte = kOutputPerInputByte + kOutputPerInputBytePerColumn * width;
    const std::size_t expansion = format == FORMAT_HTML ? kHtmlExpansion : 1;
    return kOutputAllowance + expansion * per_byte * length;
}

int append_output(void *user, const void *bytes, size_t length) {
    static_cast<std::string *>(user)->append(static_cast<const char *>(bytes), length);
    return 0;
}

std::string render(Renderer *renderer, SplitSource &input) {
    std::string out;
    const Source source = input.source();
    const Sink sink{&out, append_output};
    const Status status = renderer->render(renderer, &source, &sink);
    if (status != STATUS_OK) {
        std::fprintf(stderr, "render failed: %s: %s\n", status_name(status),
                     renderer->last_error(renderer));
        std::abort();
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < tavlo::fuzz::kOptionBytes) return 0;
    int32_t format = FORMAT_ANSI;
    const RendererOptions options = tavlo::fuzz::options_from(data, format);
    const tavlo::fuzz::Shape shape = tavlo::fuzz::shape_from(data);
    data += tavlo::fuzz::kOptionBytes;
    size -= tavlo::fuzz::kOptionBytes;
    std::vector<std::size_t> sizes;
    std::size_t used = 0;
    if (!tavlo::fuzz::read_sizes(data, size, sizes, used)) return 0;
    const std::string text = tavlo::fuzz::shaped_document(
        shape, {reinterpret_cast<const char *>(data + used), size - used});
    const auto *document = reinterpret_cast<const uint8_t *>(text.data());
    const std::size_t length = text.size();

    Renderer *renderer = nullptr;
    if (create_renderer(format, &options, &renderer) != STATUS_OK) std::abort();
    SplitSource nothing{document, 0, {4096}};
    SplitSource whole{document, length, {4096}};
    SplitSource split{document, length, sizes};
    const std::size_t frame = render(renderer, nothing).size();
    const std::string expected = render(renderer, whole);
    const std::string got = render(renderer, split);
    renderer->destroy(renderer);

    if (expected != got) {
        std::size_t i = 0;
        while (i < expected.size() && i < got.size() && expected[i] == got[i]) ++i;
        std::fprintf(stderr, "outputs differ at byte %zu (of %zu and %zu)\n", i, expected.size(),
                     got.size());
        std::abort();
    }
    if (expected.size() > frame + output_bound(format, options, length)) {
        std::fprintf(stderr, "%zu output bytes for %zu input bytes\n", expected.size(), length);
        std::abort();
    }
    if (format == FORMAT_ANSI) {
        const std::string fault = tavlo::test::terminal_output_fault(expected);
        if (!fault.empty()) {
            std::fprintf(stderr, "unsafe terminal output: %s\n", fault.c_str());
            std::abort();
        }
    }
    return 0;
}
