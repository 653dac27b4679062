/*
 * Renders Markdown through the public interface for the table tests: render maps Settings onto
 * renderer options, feeds the text through a ChunkedSource and gathers every written byte into
 * Output together with the status and the last error text. lines builds documents and visible
 * makes escape sequences readable in failure messages.
 */
#include "table_harness.h"

#include "recording_renderer.h"

namespace table_test {
namespace {

// Sink that appends to the Output's string and returns 0, so writes here never fail.
int append(void *user, const void *bytes, std::size_t length) {
    static_cast<std::string *>(user)->append(static_cast<const char *>(bytes), length);
    return 0;
}

}  // namespace

Output render(std::string_view markdown, const Settings &settings) {
    RendererOptions options;
    renderer_options_defaults(&options);
    options.width = settings.width;
    options.margin_left = settings.margin_left;
    options.margin_right = settings.margin_right;
    options.boring = settings.boring ? 1 : 0;
    options.osc8 = settings.osc8 ? 1 : 0;
    options.table_wire = settings.wire;
    options.table_buffer = settings.buffer;
    options.extended = settings.extended ? 1 : 0;
    // The scratch string is declared before the renderer and lives until render returns, so a
    // fixed buffer outlives every use; it is handed over only for a size above 0.
    std::string scratch(settings.fixed_scratch, '\0');
    if (settings.fixed_scratch > 0) {
        options.scratch_buffer = scratch.data();
        options.scratch_capacity = scratch.size();
        options.scratch_fixed = 1;
    }
    Output output;
    Renderer *renderer = nullptr;
    output.status = create_renderer(FORMAT_ANSI, &options, &renderer);
    // On a failed creation, bytes and error stay empty.
    if (output.status != STATUS_OK) return output;
    tavlo::test::ChunkedSource chunks{markdown, settings.read_size};
    const Source source = chunks.source();
    const Sink sink{&output.bytes, append};
    output.status = renderer->render(renderer, &source, &sink);
    output.error = renderer->last_error(renderer);
    renderer->destroy(renderer);
    return output;
}

// For example {"a", "b"} gives "a\nb\n"; an empty list gives an empty string.
std::string lines(std::initializer_list<std::string_view> parts) {
    std::string joined;
    for (const std::string_view part : parts) {
        joined += part;
        joined += '\n';
    }
    return joined;
}

// Each ESC byte becomes the two characters "\e", so "\x1b[1m" shows as "\e[1m"; other bytes pass
// unchanged.
std::string visible(std::string_view bytes) {
    std::string shown;
    for (const char c : bytes) {
        if (c == '\x1b') {
            shown += "\\e";
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace table_test
