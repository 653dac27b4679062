// The width property over a set of documents (width_property.h).
#include "width_property.h"

#include <cstdio>
#include <sstream>
#include <string_view>

#include "core/display_width.h"
#include "tavlo.h"

namespace tavlo_test {
namespace {

// Display columns as text_width counts them, the unit the width limit is given in.
int width_of(std::string_view text) { return tavlo::text_width(text.data(), text.size()); }

// The output without its escape sequences (SGR styles and OSC 8 hyperlinks).
std::string without_sequences(const std::string &bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A lone ESC at the end is kept, and an ESC followed by any byte other than [ or ] is
        // dropped while that byte is kept.
        if (bytes[i] != '\x1b' || i + 1 >= bytes.size()) {
            out += bytes[i];
        } else if (bytes[i + 1] == '[') {
            // The while stops on the CSI final byte and the for loop's ++i steps over it.
            i += 2;
            while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E)) ++i;
        } else if (bytes[i + 1] == ']') {
            // OSC ends only at ESC backslash here; i lands on the backslash for the for loop to
            // skip, and an unterminated OSC drops the rest of the output.
            i = bytes.find("\x1b\\", i + 2);
            if (i == std::string::npos) break;
            ++i;
        }
    }
    return out;
}

std::string render(const std::string &doc, int width, bool margins, bool styled) {
    RendererOptions o;
    renderer_options_defaults(&o);
    o.width = width;
    o.margin_left = margins ? 4 : 0;
    o.margin_right = margins ? 2 : 0;
    // Boring output has hyperlinks off and styled output has them on.
    o.boring = styled ? 0 : 1;
    o.osc8 = styled ? 1 : 0;
    Renderer *renderer = nullptr;
    // Any failure to create or render yields an empty string, which check_widths sees as a
    // rendering with no lines.
    if (create_renderer(FORMAT_ANSI, &o, &renderer) != STATUS_OK) return {};
    char *text = nullptr;
    std::string out;
    if (renderer->render_cstr(renderer, doc.c_str(), &text) == STATUS_OK && text != nullptr) out = text;
    if (text != nullptr) renderer->free_string(renderer, text);
    renderer->destroy(renderer);
    return out;
}

// Chart blocks keep their own layout (a chart is as wide as its own rules
// make it); they are taken out of the documents and counted.
std::string without_charts(const std::string &doc, int &charts) {
    std::string out;
    std::istringstream in(doc);
    bool in_chart = false;
    for (std::string line; std::getline(in, line);) {
        // rfind(..., 0) == 0 tests for a prefix; the opening fence, everything up to the next line
        // starting with three backticks, and that line are all dropped.
        if (!in_chart && line.rfind("```tvl-", 0) == 0) {
            in_chart = true;
            // charts is added to, never reset, so it totals over every document passed in.
            ++charts;
            continue;
        }
        if (in_chart) {
            if (line.rfind("```", 0) == 0) in_chart = false;
            continue;
        }
        // Every kept line gets a line feed, so a document without a final one gains one.
        out += line + "\n";
    }
    return out;
}

// Columns of the prefix at the start of a line: margin, indentation, quote
// markers (also the compressed ">×N"), list markers and task boxes.
std::size_t prefix_length(std::string_view line) {
    // Each round takes spaces and quote markers, the compressed count, then one ordered marker,
    // bullet or task box, and the loop stops when a round takes nothing; "    > - [x] done"
    // reaches 8, then 12, then returns 12. The result is a byte offset, which classify measures
    // with width_of.
    std::size_t i = 0;
    for (;;) {
        const std::size_t start = i;
        while (i < line.size() && (line[i] == ' ' || line[i] == '>')) ++i;
        if (line.substr(i, 2) == "\xC3\x97") {
            i += 2;
            while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
        }
        std::size_t j = i;
        while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
        // A number counts only with its . or ) and a following space, so "10. ten" takes four
        // bytes and "2024 was" takes none.
        if (j > i && j + 1 < line.size() && (line[j] == '.' || line[j] == ')') && line[j + 1] == ' ') {
            i = j + 2;
        } else if (i + 1 < line.size() && (line[i] == '-' || line[i] == '*' || line[i] == '+') &&
                   line[i + 1] == ' ') {
            i += 2;
        } else if (line.substr(i, 4) == "[ ] " || line.substr(i, 4) == "[x] ") {
            i += 4;
        }
        if (i == start) return i;
    }
}

enum class Overflow { none, table, one_character, fault };

Overflow classify(std::string_view line, int limit) {
    if (width_of(line) <= limit) return Overflow::none;
    // A table whose columns at their narrowest are wider than the line.
    if (line.find("\xE2\x94\x82") != std::string_view::npos ||
        line.find("\xE2\x94\x80") != std::string_view::npos) {
        return Overflow::table;
    }
    // A prefix wider than the limit makes room negative, so any first character then counts as
    // one_character.
    const std::size_t prefix = prefix_length(line);
    const int room = limit - width_of(line.substr(0, prefix));
    const std::string_view content = line.substr(prefix);
    // The first grapheme cluster is measured whole, so a base with combining marks counts as one
    // character.
    const std::size_t first = tavlo::next_cluster(content.data(), content.size()).length;
    if (width_of(content.substr(0, first)) > room) return Overflow::one_character;
    // Only a line whose first character fits the room and is still too wide counts as a fault.
    return Overflow::fault;
}

}  // namespace

std::string WidthCounts::summary() const {
    // snprintf truncates the summary at the 512-byte buffer.
    char text[512];
    std::snprintf(text, sizeof text,
                  "%d documents (%d chart blocks left out: charts keep their own layout), %d lines; "
                  "wider than the width: %d table lines at the table's narrowest, %d lines whose "
                  "first character is alone wider than the room after the prefix, %d unexplained",
                  documents, charts, lines, table_lines, one_character, faults);
    return text;
}

WidthCounts check_widths(const std::vector<std::string> &documents,
                         const std::vector<std::string> &names) {
    WidthCounts counts;
    // names is indexed alongside documents and must be at least as long.
    for (std::size_t d = 0; d < documents.size(); ++d) {
        const std::string doc = without_charts(documents[d], counts.charts);
        ++counts.documents;
        // Each document is rendered 12 times, three widths by two margin settings by two styles,
        // while its charts were counted once above.
        for (int width : {80, 40, 20}) {
            for (bool margins : {false, true}) {
                for (bool styled : {false, true}) {
                    const std::string where = names[d] + " width " + std::to_string(width) +
                                              (margins ? " with margins" : "") +
                                              (styled ? " styled" : " boring");
                    // Table lines are tallied per rendering, so a table adds one exception entry
                    // per rendering rather than one per line.
                    int table_lines = 0;
                    std::istringstream in(without_sequences(render(doc, width, margins, styled)));
                    for (std::string line; std::getline(in, line);) {
                        // lines counts every line of every rendering, those within the width
                        // included.
                        ++counts.lines;
                        switch (classify(line, width)) {
                        case Overflow::none:
                            break;
                        case Overflow::table:
                            ++table_lines;
                            break;
                        case Overflow::one_character:
                            ++counts.one_character;
                            counts.exceptions += "one character wider than the room: " + where + ": [" + line + "]\n";
                            break;
                        case Overflow::fault: {
                            ++counts.faults;
                            const std::string entry = where + ": [" + line + "]\n";
                            counts.exceptions += "UNEXPLAINED: " + entry;
                            counts.faults_shown += entry;
                            break;
                        }
                        }
                    }
                    if (table_lines > 0) {
                        counts.table_lines += table_lines;
                        counts.exceptions += "table at its narrowest: " + where + ": " +
                                             std::to_string(table_lines) + " lines\n";
                    }
                }
            }
        }
    }
    return counts;
}

}  // namespace tavlo_test
