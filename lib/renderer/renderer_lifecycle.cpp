// Renderer creation with its validation, the HTML title and destruction.
#include <algorithm>
#include <cstring>

#include "core/make.h"
#include "highlight/code_highlighter.h"
#include "renderer/instance_state.h"
#include "renderer/renderer_operations.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

// Used both when a given width is below 1 and by renderer_options_defaults.
constexpr int32_t kDefaultWidth = 80;
constexpr double kDefaultHtmlContentWidth = 96.0;

// Options that can be refused before any memory is obtained. Fills in the
// normalised values.
bool normalise(int32_t format, RendererOptions &options, const Theme **theme) {
    // The `!(x > 0.0)` form also replaces a NaN content width.
    if (options.width < 1) options.width = kDefaultWidth;
    if (!(options.html_content_width > 0.0)) options.html_content_width = kDefaultHtmlContentWidth;
    options.html_content_width = std::min<double>(options.html_content_width, HTML_CONTENT_WIDTH_MAX);
    if (options.margin_left < 0 || options.margin_right < 0) return false;
    // The sum is taken in int64_t so two large int32_t margins cannot overflow. Width 80 with
    // margins 40 and 40 gives 80 >= 80 and is refused; 39 and 40 leave one column.
    if (format == FORMAT_ANSI && static_cast<int64_t>(options.margin_left) +
                                         options.margin_right >= options.width) {
        return false;
    }
    if (options.table_buffer < TABLE_BUFFER_FULL || options.table_buffer > TABLE_BUFFER_ROW) {
        return false;
    }
    if (options.table_wire < TABLE_WIRE_LINE || options.table_wire > TABLE_WIRE_SPACE) {
        return false;
    }
    *theme = find_theme(options.theme);
    if (!*theme) return false;
    // The caller's text need not outlive the call; the table's name does.
    options.theme = (*theme)->name;
    // A zero in any pool or scratch setting means the library default, so zeroed options remain
    // valid.
    if (!options.pool_max_cached) options.pool_max_cached = kDefaultPoolMaxCached;
    if (!options.pool_max_block) options.pool_max_block = kDefaultPoolMaxBlock;
    if (!options.scratch_initial) options.scratch_initial = kDefaultScratchInitial;
    if (!options.scratch_maximum) options.scratch_maximum = kDefaultScratchMaximum;
    return true;
}

void release_pair(AllocatorHooks hooks, Renderer *renderer, InstanceState *state) {
    tavlo::destroy(hooks, state);
    tavlo::destroy(hooks, renderer);
}

}  // namespace

// The caller's hooks are taken before the emitter is released, because the handle and state were
// allocated with them and not with the emitter's pool.
void destroy(Renderer *renderer) {
    if (!renderer || !renderer->state) return;
    InstanceState &state = *renderer->state;
    html_release(state.html);
    terminal_release(state.terminal);
    AllocatorHooks hooks = state.emitter.caller_hooks;
    emitter_release(state.emitter);
    release_pair(hooks, renderer, &state);
}

}  // namespace tavlo

// `tables` points at html_tables for HTML and terminal_tables otherwise. The terminal renderer
// takes HTML-specific settings when the format is HTML.
InstanceState::InstanceState(int32_t format_, const RendererOptions &options_,
                             const tavlo::Theme *theme_, int32_t working_width_)
    : emitter{}, format(format_), options(options_), working_width(working_width_), theme(theme_),
      terminal(emitter, theme_,
               format_ == FORMAT_HTML ? tavlo::html_terminal_settings(options_)
                                      : tavlo::terminal_settings(options_, working_width_)),
      html(terminal, options), terminal_tables(*this), html_tables(*this),
      tables(format_ == FORMAT_HTML ? static_cast<tavlo::TableDrawer *>(&html_tables) : &terminal_tables),
      code_styles{} {}

// Everything not set here stays zero, which normalise later turns into the pool and scratch
// defaults.
extern "C" void renderer_options_defaults(RendererOptions *options) {
    if (!options) return;
    std::memset(options, 0, sizeof *options);
    options->width = tavlo::kDefaultWidth;
    options->html_content_width = tavlo::kDefaultHtmlContentWidth;
    options->theme = "default";
}

extern "C" Status create_renderer(int32_t format, const RendererOptions *options,
                                  Renderer **out) {
    using namespace tavlo;
    if (!out) return STATUS_INVALID_ARGUMENT;
    *out = nullptr;
    if (format != FORMAT_ANSI && format != FORMAT_HTML) return STATUS_INVALID_ARGUMENT;

    // Normalising edits this copy, never the caller's options.
    RendererOptions copy;
    if (options) {
        copy = *options;
    } else {
        renderer_options_defaults(&copy);
    }
    fill_renderer_hooks(copy.allocator);
    const Theme *theme = nullptr;
    if (!normalise(format, copy, &theme)) return STATUS_INVALID_ARGUMENT;

    AllocatorHooks hooks = copy.allocator;
    int32_t working_width = copy.width;
    // Only the right margin narrows the working width here; width 80 with a right margin of 10
    // gives 70.
    if (format == FORMAT_ANSI && copy.margin_right > 0) working_width = copy.width - copy.margin_right;
    auto *renderer = make<Renderer>(hooks);
    InstanceState *state =
        renderer != nullptr ? make<InstanceState>(hooks, format, copy, theme, working_width) : nullptr;
    if (state == nullptr) {
        tavlo::destroy(hooks, renderer);
        return STATUS_OUT_OF_MEMORY;
    }
    if (!emitter_init(state->emitter, hooks, copy, format)) {
        release_pair(hooks, renderer, state);
        return STATUS_OUT_OF_MEMORY;
    }
    // From here on the instance's allocator is the emitter's pool view, and create_push_parser
    // allocates through it. The handle and state are still freed with caller_hooks.
    state->options.allocator = state->emitter.pool_view;
    // For ANSI, each byte range the watch reports is forwarded to follow_controls on this
    // instance's open_controls. close_open_controls later reads that record after a failed push
    // parse.
    if (format == FORMAT_ANSI) {
        state->emitter.watch = EmitWatch{&state->open_controls, [](void *user, const char *bytes, std::size_t length) {
            follow_controls(*static_cast<OpenControls *>(user), bytes, length);
        }, '\x1b'};
    }

    // The function table is filled and the first document is reset before the handle reaches the
    // caller.
    renderer->write_token = write_token;
    renderer->finish = finish;
    renderer->render = render;
    renderer->render_cstr = render_cstr;
    renderer->last_error = last_error;
    renderer->destroy = destroy;
    renderer->free_string = free_string;
    renderer->state = state;
    reset_document(*state);
    *out = renderer;
    return STATUS_OK;
}

extern "C" Status set_code_highlight(Renderer *renderer, int32_t on) {
    using namespace tavlo;
    if (!renderer || !renderer->state) return STATUS_INVALID_ARGUMENT;
    InstanceState &state = *renderer->state;
    // Turning highlighting on fails with code_highlighting_failure's text when highlighting cannot
    // be loaded; turning it off never fails.
    if (on && !load_code_highlighting()) return fail_argument(state, code_highlighting_failure());
    // Boring output stays without colour.
    const CodeStyles *styles = nullptr;
    if (on && !state.options.boring) {
        make_code_styles(state.theme, state.code_styles);
        styles = &state.code_styles;
    }
    // A null pointer disables code colouring; otherwise the terminal settings point at styles
    // built from the instance's theme.
    state.terminal.settings.code_styles = styles;
    return STATUS_OK;
}

extern "C" int32_t code_highlight_built_in(void) {
    return tavlo::load_code_highlighting() ? 1 : 0;
}

extern "C" Status set_html_title(Renderer *renderer, const char *title) {
    using namespace tavlo;
    // Only HTML renderers take a title; an ANSI renderer is refused without an error message.
    if (!renderer || !renderer->state || renderer->state->format != FORMAT_HTML) {
        return STATUS_INVALID_ARGUMENT;
    }
    return html_set_title(renderer->state->html, title);
}
