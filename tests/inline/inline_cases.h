// Short-hands for stating expected (style, text) runs of inline output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "inline_harness.h"
#include "sgr_runs.h"

namespace tavlo::test {

// An empty style marks unstyled text; every helper here leaves the third field empty.
inline SgrRun plain(std::string text) { return {"", std::move(text), ""}; }
inline SgrRun styled(const char *style, std::string text) { return {style, std::move(text), ""}; }
// These use the default theme's styles, so they match only output rendered with that theme.
inline SgrRun em(std::string text) { return styled(style::emphasis, std::move(text)); }
inline SgrRun strong(std::string text) { return styled(style::strong, std::move(text)); }
inline SgrRun strong_em(std::string text) { return styled(style::strong_emphasis, std::move(text)); }
inline SgrRun code(std::string text) { return styled(style::code_span, std::move(text)); }
inline SgrRun link(std::string text) { return styled(style::link_text, std::move(text)); }
inline SgrRun url(std::string text) { return styled(style::link_url, std::move(text)); }

// Output without the final line end.
inline std::string trim_final_newline(std::string out) {
    // Removes at most one trailing '\n'; an empty string is returned as it is.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The final line end is dropped before splitting, so expected runs end with the text itself.
inline std::vector<SgrRun> paragraph_runs(std::string_view text, const RenderSetup &setup = {},
                                          Split split = Split::whole) {
    return sgr_runs(trim_final_newline(render_paragraph(text, setup, split)));
}

struct RunCase {
    const char *input;
    std::vector<SgrRun> expected;
};

// gtest finds PrintTo to name each table case, printing the input with its escapes shown.
inline void PrintTo(const RunCase &c, std::ostream *out) { *out << '"' << show_escapes(c.input) << '"'; }

}  // namespace tavlo::test
