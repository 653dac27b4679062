/* The public header compiled as C: the layout and constants a C caller
 * sees, and the defaults it gets. */
#include <stddef.h>
#include <string.h>

#include "c_header_facts.h"
#include "tavlo.h"

/* Compiled as C, so each sizeof and offsetof taken here is the C compiler's view of the public
   records; the C++ test compares them with its own. */
CHeaderFacts tavlo_c_header_facts(void) {
    CHeaderFacts facts;
    RendererOptions options;
    memset(&facts, 0, sizeof facts);
    facts.options_size = sizeof(RendererOptions);
    facts.options_trace_offset = offsetof(RendererOptions, trace);
    facts.options_allocator_offset = offsetof(RendererOptions, allocator);
    facts.renderer_size = sizeof(Renderer);
    facts.renderer_state_offset = offsetof(Renderer, state);
    facts.parser_size = sizeof(Parser);
    facts.token_size = sizeof(token);
    facts.token_param_offset = offsetof(token, param);
    facts.font_set_size = sizeof(FontSet);
    facts.token_chart = TOKEN_CHART;
    facts.chart_descriptor = CHART_KIND_TILES | CHART_SORT_ASCENDING | CHART_COLOURS_OFF;
    /* The defaults come from the library's own function, so the test sees what a C caller actually
       receives, not values written here. */
    renderer_options_defaults(&options);
    facts.default_width = options.width;
    facts.default_content_width = options.html_content_width;
    /* A null theme is checked before strcmp; a null or any other theme yields 0, and only the
       exact text "default" yields 1. */
    facts.default_theme_is_default = options.theme != NULL && strcmp(options.theme, "default") == 0;
    return facts;
}
