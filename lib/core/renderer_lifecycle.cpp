// Renderer creation with its validation, the HTML title and destruction.
#include <cstring>

#include "core/render_state.h"
#include "core/renderer_operations.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

constexpr int32_t kDefaultWidth = 80;
constexpr double kDefaultHtmlContentWidth = 96.0;

// Options that can be refused before any memory is obtained. Fills in the
// normalised values.
bool normalise(int32_t format, RendererOptions &options, const Theme **theme) {
    if (options.width < 1) options.width = kDefaultWidth;
    // Written as a negated test so that a NaN width, for which every comparison is false, also
    // takes the default.
    if (!(options.html_content_width > 0.0)) options.html_content_width = kDefaultHtmlContentWidth;
    if (options.margin_left < 0 || options.margin_right < 0) return false;
    // Summed in 64 bits so that two large margins cannot overflow; for width 80, margins 40 and 40
    // give 80 >= 80 and are refused, leaving no column for text. HTML ignores margins here.
    if (format == FORMAT_ANSI && static_cast<int64_t>(options.margin_left) +
                                         options.margin_right >= options.width) {
        return false;
    }
    // Any value outside the enumerated range is refused.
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
    // A zero pool or scratch limit means the default, so after this point none of these four is
    // zero.
    if (!options.pool_max_cached) options.pool_max_cached = kDefaultPoolMaxCached;
    if (!options.pool_max_block) options.pool_max_block = kDefaultPoolMaxBlock;
    if (!options.scratch_initial) options.scratch_initial = kDefaultScratchInitial;
    if (!options.scratch_maximum) options.scratch_maximum = kDefaultScratchMaximum;
    return true;
}

// The caller's buffer with the caller's flags, or a pool block.
bool set_up_scratch(RenderState &state) {
    const RendererOptions &options = state.options;
    ScratchBuffer &scratch = state.scratch;
    scratch.length = 0;
    scratch.maximum = options.scratch_maximum;
    // The caller's buffer is used only when both pointer and capacity are given; its owned flag
    // decides whether release_scratch hands it back through the caller's hooks.
    if (options.scratch_buffer && options.scratch_capacity) {
        scratch.data = static_cast<char *>(options.scratch_buffer);
        scratch.capacity = options.scratch_capacity;
        scratch.fixed = options.scratch_fixed != 0;
        scratch.owned = options.scratch_owned != 0;
        scratch.growable = !scratch.fixed;
        scratch.pooled = false;
        return true;
    }
    // The first pool block is the smaller of the initial size and the maximum: with the defaults,
    // 128 bytes.
    std::size_t capacity = options.scratch_initial < options.scratch_maximum
                               ? options.scratch_initial
                               : options.scratch_maximum;
    void *data = pool_allocate(state.pool, capacity);
    if (!data) return false;
    scratch.data = static_cast<char *>(data);
    scratch.capacity = capacity;
    scratch.fixed = false;
    scratch.owned = true;
    scratch.growable = true;
    scratch.pooled = true;
    return true;
}

void release_scratch(RenderState &state) {
    ScratchBuffer &scratch = state.scratch;
    // The built-in area is never released; a pooled buffer goes back to the pool, another owned
    // one to the caller's hooks with its current capacity as the size.
    if (scratch.owned && scratch.data && scratch.data != state.builtin_scratch) {
        if (scratch.pooled) {
            pool_release(state.pool, scratch.data);
        } else {
            mem_release(state.caller_hooks, scratch.data, scratch.capacity);
        }
    }
    // Zeroing the record makes a second release do nothing.
    scratch = ScratchBuffer{};
}

void release_title(RenderState &state) {
    // The size matches the length + 1 bytes set_html_title allocated.
    if (state.html_title) mem_release(state.pool_view, state.html_title, state.html_title_length + 1);
    state.html_title = nullptr;
    state.html_title_length = 0;
}

// The hooks come by value because they may be read from the state block being released; the copy
// stays valid for the second release.
void release_pair(AllocatorHooks hooks, Renderer *renderer, RenderState *state) {
    mem_release(hooks, state, sizeof(RenderState));
    mem_release(hooks, renderer, sizeof(Renderer));
}

}  // namespace

// Every release through the pool view comes before pool_drain, and the pair goes last since the
// state holds the pool and the caller's hooks.
void destroy(Renderer *renderer) {
    if (!renderer || !renderer->state) return;
    RenderState &state = *renderer->state;
    html_release(state);
    terminal_release(state);
    release_title(state);
    release_scratch(state);
    pool_drain(state.pool);
    release_pair(state.caller_hooks, renderer, &state);
}

}  // namespace tavlo

extern "C" void renderer_options_defaults(RendererOptions *options) {
    if (!options) return;
    // Zeroing leaves the pool and scratch limits at zero, which normalise turns into defaults.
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
    void *handle_block = nullptr;
    void *state_block = nullptr;
    if (!allocate_pair(hooks, sizeof(Renderer), &handle_block, sizeof(RenderState),
                       &state_block)) {
        return STATUS_OUT_OF_MEMORY;
    }
    auto *renderer = static_cast<Renderer *>(handle_block);
    auto *state = static_cast<RenderState *>(state_block);

    state->format = format;
    state->caller_hooks = hooks;
    state->pool.hooks = hooks;
    state->pool.max_cached = copy.pool_max_cached;
    state->pool.max_block = copy.pool_max_block;
    state->pool_view = pool_hooks(state->pool);
    state->options = copy;
    // Internal users read options.allocator, so from here they allocate through the pool.
    state->options.allocator = state->pool_view;
    state->theme = theme;
    state->working_width = copy.width;
    // A width of 80 with a right margin of 4 leaves 76 columns; HTML keeps the full width.
    if (format == FORMAT_ANSI && copy.margin_right > 0) {
        state->working_width = copy.width - copy.margin_right;
    }
    // Nothing but the pool was set up yet, so draining it and releasing the pair undoes the whole
    // creation.
    if (!set_up_scratch(*state)) {
        pool_drain(state->pool);
        release_pair(hooks, renderer, state);
        return STATUS_OUT_OF_MEMORY;
    }

    renderer->write_token = write_token;
    renderer->finish = finish;
    renderer->render = render;
    renderer->render_cstr = render_cstr;
    renderer->last_error = last_error;
    renderer->destroy = destroy;
    renderer->free_string = free_string;
    renderer->state = state;
    // The operation table and state are in place before the first per-document reset, which also
    // sets up the built-in scratch area when none exists.
    reset_document(*state);
    *out = renderer;
    return STATUS_OK;
}

extern "C" Status set_html_title(Renderer *renderer, const char *title) {
    using namespace tavlo;
    // Titles belong to HTML renderers only; an ANSI renderer refuses them.
    if (!renderer || !renderer->state || renderer->state->format != FORMAT_HTML) {
        return STATUS_INVALID_ARGUMENT;
    }
    RenderState &state = *renderer->state;
    if (!title) {
        release_title(state);
        return STATUS_OK;
    }
    std::size_t length = std::strlen(title);
    // The new copy is made before the old title is released, so an allocation failure keeps the
    // previous title.
    auto *copy = static_cast<char *>(mem_allocate(state.pool_view, length + 1));
    if (!copy) return STATUS_OUT_OF_MEMORY;
    std::memcpy(copy, title, length + 1);
    release_title(state);
    state.html_title = copy;
    state.html_title_length = length;
    return STATUS_OK;
}
