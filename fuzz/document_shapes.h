// Documents shaped from fuzz input so that tables and charts are common:
// the input's lines become table rows or chart body lines, so the fuzzer
// spends its time inside tables and charts instead of first having to find
// their syntax.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavlo::fuzz {

enum class Shape : uint8_t {
    as_given = 0,  // the input is the document
    tables = 1,    // each block (lines up to a blank line) a table, its lines rows
    charts = 2,    // each block a chart fence, its lines the body
    mixed = 3,     // blocks alternate between tables and charts
};

// Chart fences of every kind, sort order and colouring; every other one is
// quoted, its body lines too.
inline constexpr std::string_view kChartInfos[] = {
    "tvl-bar-chart",
    "tvl-vertical-bar-chart, sort=desc",
    "tvl-tile-chart, sort=desc",
    "tvl-horizontal-bar-chart, sort=asc",
    "tvl-vertical-bar-chart",
    "tvl-tile-chart, sort=asc, colored-bars=false",
    "tvl-bar-chart, sort, color-bars=off",
    "tvl-vertical-bar-chart, sort=asc, colored-bars=no",
    "tvl-tile-chart",
};
inline constexpr std::size_t kChartInfoCount = sizeof kChartInfos / sizeof kChartInfos[0];

inline constexpr std::string_view kTableHead = "| a | b | c |\n|:--|:-:|--:|\n";

inline void append_table(std::string &doc, std::string_view block) {
    doc += kTableHead;
    for (std::size_t at = 0; at < block.size();) {
        std::size_t end = block.find('\n', at);
        if (end == std::string_view::npos) end = block.size();
        doc += "| ";
        doc += block.substr(at, end - at);
        doc += " |\n";
        at = end + 1;
    }
}

inline void append_chart(std::string &doc, std::string_view block, std::size_t index) {
    const std::string_view quote = index % 2 ? "> " : "";
    doc += quote;
    doc += "```";
    doc += kChartInfos[index % kChartInfoCount];
    doc += "\n";
    for (std::size_t at = 0; at < block.size();) {
        std::size_t end = block.find('\n', at);
        if (end == std::string_view::npos) end = block.size();
        doc += quote;
        doc += block.substr(at, end - at);
        doc += "\n";
        at = end + 1;
    }
    doc += "```\n";
}

// The document the renderer gets for `input` in `shape`.
inline std::string shaped_document(Shape shape, std::string_view input) {
    if (shape == Shape::as_given) return std::string(input);
    std::string doc;
    std::size_t index = 0;
    std::size_t charts = 0;
    for (std::size_t at = 0; at <= input.size();) {
        std::size_t end = input.find("\n\n", at);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view block = input.substr(at, end - at);
        const bool table = shape == Shape::tables || (shape == Shape::mixed && index % 2 == 0);
        if (table) {
            append_table(doc, block);
        } else {
            append_chart(doc, block, charts++);
        }
        doc += "\n";
        ++index;
        at = end + 2;
    }
    return doc;
}

}  // namespace tavlo::fuzz
