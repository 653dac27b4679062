// Chart lines assembled in an emission buffer that may never grow: the
// pieces are written in turn and the bytes stay those of one piece.
#include <gtest/gtest.h>

#include <string>

#include "tavlo.h"

namespace {

// Status is that of creating the renderer or, once it exists, of the render; bytes stay empty when
// no text comes back.
struct Rendered {
    Status status;
    std::string bytes;
};

// A zero fixed_scratch leaves the renderer its own growing buffer; any other size lends it a
// zeroed string of that many bytes, flagged as fixed so it may not grow.
Rendered render(const std::string &markdown, std::size_t fixed_scratch) {
    RendererOptions options;
    renderer_options_defaults(&options);
    options.width = 60;
    options.theme = "dracula";  // 256-colour styles: the longest cell pieces
    // Declared before the renderer is created, so the lent bytes outlive every use of them up to
    // destroy.
    std::string scratch(fixed_scratch, '\0');
    if (fixed_scratch > 0) {
        options.scratch_buffer = scratch.data();
        options.scratch_capacity = scratch.size();
        options.scratch_fixed = 1;
    }
    Renderer *renderer = nullptr;
    Rendered out{create_renderer(FORMAT_ANSI, &options, &renderer), {}};
    if (out.status != STATUS_OK) return out;
    char *text = nullptr;
    out.status = renderer->render_cstr(renderer, markdown.c_str(), &text);
    if (text != nullptr) {
        out.bytes = text;
        renderer->free_string(renderer, text);
    }
    renderer->destroy(renderer);
    return out;
}

}  // namespace

TEST(ChartSmallBuffer, SameBytesAsWithAGrowingBuffer) {
    // The 300-byte label is longer than the 64-byte buffer, and the trailing quote marker puts the
    // closing fence inside the block quote like the opening one.
    const std::string body = "> Apples, 10\n> Oranges, 20\n> " + std::string(300, 'p') +
                             ", 5\n> Plums, 7\n> Kiwis, 1\n> ";
    for (const char *kind : {"tvl-bar-chart", "tvl-vertical-bar-chart", "tvl-tile-chart"}) {
        const std::string doc = "> ```" + std::string(kind) + "\n" + body + "```\n";
        const Rendered grown = render(doc, 0);
        ASSERT_EQ(grown.status, STATUS_OK) << kind;
        ASSERT_NE(grown.bytes.find("\xE2\x96\x88"), std::string::npos) << kind;
        const Rendered fixed = render(doc, 64);
        ASSERT_EQ(fixed.status, STATUS_OK) << kind;
        EXPECT_EQ(fixed.bytes, grown.bytes) << kind;
    }
}
