// The width property: rendered at widths 80, 40 and 20, without and with
// margins (4 left, 2 right), boring and styled with hyperlinks, no line of a
// document is wider than the width. The exceptions are counted: table lines
// at the table's narrowest (its columns cannot be narrower), and lines whose
// first character after the prefix is alone wider than the room the prefix
// leaves. Chart blocks keep their own layout: they are taken out of the
// documents and counted.
#pragma once

#include <string>
#include <vector>

namespace tavlo_test {

struct WidthCounts {
    int documents = 0;
    int charts = 0;
    int lines = 0;
    int table_lines = 0;
    int one_character = 0;
    int faults = 0;
    // Every exception with its cause and where it comes from: one entry per
    // line for single characters and unexplained lines, one per rendering
    // for the table lines it holds.
    std::string exceptions;
    std::string faults_shown;  // the unexplained lines alone

    std::string summary() const;
};

WidthCounts check_widths(const std::vector<std::string> &documents,
                         const std::vector<std::string> &names);

}  // namespace tavlo_test
