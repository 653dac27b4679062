/*
 * Checks that the public header means the same to a C compiler as to C++. The sizes and field
 * offsets recorded by the C translation unit must equal the ones computed here. The constants and
 * defaults it captured must match fixed values.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "c_header_facts.h"
#include "tavlo.h"

// A C caller and the library see the same records, constants and defaults.
TEST(CHeader, CAndCppAgreeOnLayoutConstantsAndDefaults) {
    const CHeaderFacts c = tavlo_c_header_facts();
    EXPECT_EQ(c.options_size, sizeof(RendererOptions));
    EXPECT_EQ(c.options_trace_offset, offsetof(RendererOptions, trace));
    EXPECT_EQ(c.options_allocator_offset, offsetof(RendererOptions, allocator));
    EXPECT_EQ(c.renderer_size, sizeof(Renderer));
    EXPECT_EQ(c.renderer_state_offset, offsetof(Renderer, state));
    EXPECT_EQ(c.renderer_state_offset, 7 * sizeof(void *));  // seven operations, then the state
    EXPECT_EQ(c.parser_size, sizeof(Parser));
    EXPECT_EQ(c.token_size, sizeof(token));
    EXPECT_EQ(c.token_param_offset, offsetof(token, param));
    EXPECT_EQ(c.font_set_size, sizeof(FontSet));
    EXPECT_EQ(c.token_chart, 17);
    EXPECT_EQ(c.chart_descriptor, 3 | (1 << 8) | (1 << 10));
    EXPECT_EQ(c.default_width, 80);
    // 96.0 is exactly representable, so comparing the double for equality is exact.
    EXPECT_EQ(c.default_content_width, 96.0);
    EXPECT_TRUE(c.default_theme_is_default);
}
