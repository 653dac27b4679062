/* What a C compiler sees of the public header, reported to the C++ tests. */
#ifndef TAVLO_TEST_C_HEADER_FACTS_H
#define TAVLO_TEST_C_HEADER_FACTS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CHeaderFacts {
    size_t options_size;
    size_t options_trace_offset;
    size_t options_allocator_offset;
    size_t renderer_size;
    size_t renderer_state_offset;
    size_t parser_size;
    size_t token_size;
    size_t token_param_offset;
    size_t font_set_size;
    int token_chart;
    int chart_descriptor;  /* tiles, sorted ascending, colours off */
    int default_width;
    double default_content_width;
    int default_theme_is_default;
} CHeaderFacts;

CHeaderFacts tavlo_c_header_facts(void);

#ifdef __cplusplus
}
#endif

#endif
