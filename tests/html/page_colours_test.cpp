// Colours on the page: in every theme, every text colour reads at 4.5:1 or
// better against what lies behind it (the page, or the text's own
// background), light themes sit on a light page and dark ones on black.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "html_harness.h"
#include "themes/themes.h"

using namespace html_test;

namespace {

// Every kind of styled text the renderer writes, and chart tiles.
const char *const kEveryStyle =
    "# one\n\n## two\n\n### three\n\n#### four\n\n##### five\n\n###### six\n\n"
    "Text with *emphasis*, **strong**, ***both***, `code`, a [link](http://example.org/) and a "
    "[guide](pypug:tutorials/installing).\n\n"
    "> quoted text\n\n"
    "- item\n1. item\n\n"
    "```\ncode block\n```\n\n"
    "| head | more |\n|------|------|\n| cell | **bold** |\n\n"
    "```tvl-tile-chart\na, 1\nb, 1\nc, 1\nd, 1\ne, 1\nf, 1\ng, 1\nh, 1\n```\n\n"
    "```tvl-bar-chart\na, 1\nb, 2\nc, 3\nd, 4\ne, 5\nf, 6\ng, 7\nh, 8\n```\n";

struct Rgb {
    int r, g, b;
};

double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Rgb c) {
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(Rgb a, Rgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb rgb_of(const std::smatch &m, std::size_t first) {
    return {std::stoi(m[first].str()), std::stoi(m[first + 1].str()), std::stoi(m[first + 2].str())};
}

}  // namespace

TEST(PageColours, TextReadsInEveryTheme) {
    const std::regex page_background(R"(html,body\{[^}]*background:rgb\((\d+),(\d+),(\d+)\))");
    // A colour declaration that is not a background, with an optional
    // background of its own later in the same declarations.
    const std::regex text(
        R"((?:^|[{;"])color:rgb\((\d+),(\d+),(\d+)\);([^"}]*?background-color:rgb\((\d+),(\d+),(\d+)\))?)");
    for (std::size_t index = 0; index < tavlo::theme_count(); ++index) {
        const char *name = tavlo::theme_name(index);
        const Page page = render_page(kEveryStyle, [&](RendererOptions &o) { o.theme = name; });
        ASSERT_EQ(page.status, STATUS_OK) << name << ": " << page.error;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(page.bytes, m, page_background)) << name;
        const Rgb background = rgb_of(m, 1);
        const bool light = tavlo::is_light_theme(tavlo::find_theme(name));
        EXPECT_EQ(luminance(background) > 0.5, light) << name;

        int checked = 0;
        for (auto it = std::sregex_iterator(page.bytes.begin(), page.bytes.end(), text);
             it != std::sregex_iterator(); ++it) {
            const std::smatch &found = *it;
            const Rgb colour = rgb_of(found, 1);
            const Rgb behind = found[5].matched ? rgb_of(found, 5) : background;
            // A filled chart cell: its colour is its background, it holds no text.
            if (found[5].matched && colour.r == behind.r && colour.g == behind.g &&
                colour.b == behind.b) {
                continue;
            }
            EXPECT_GE(contrast(colour, behind), 4.5)
                << name << ": " << found.str() << " on " << behind.r << "," << behind.g << ","
                << behind.b;
            ++checked;
        }
        EXPECT_GT(checked, 30) << name;
    }
}
