#include <gtest/gtest.h>

extern "C" int tavlo_c_header_token_kinds(void);

TEST(CHeader, CompilesAsCAndLinks) { EXPECT_GT(tavlo_c_header_token_kinds(), 17); }
