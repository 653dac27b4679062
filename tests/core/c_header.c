/* The public header compiles as C. */
#include "tavlo.h"

int tavlo_c_header_token_kinds(void) {
    token t = {TOKEN_CHART, 0, 0, CHART_KIND_TILES | CHART_SORT_ASCENDING};
    Renderer *renderer = 0;
    RendererOptions options;
    renderer_options_defaults(&options);
    (void)renderer;
    return t.kind + (int)sizeof(AllocatorHooks) + (int)sizeof(Sink) + (int)sizeof(Source) +
           (int)sizeof(TraceHook) + (int)sizeof(FontSet) + (int)sizeof(FontFace);
}
