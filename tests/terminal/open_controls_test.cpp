// Following what terminal output leaves open from the pieces the sink took,
// and the bytes that close it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/open_controls.h"

namespace {

struct ControlsCase {
    const char *name;
    std::vector<std::string> pieces;
    std::string closing;
};

TEST(OpenControls, FollowsStylesAndHyperlinksAcrossPieces) {
    const ControlsCase cases[] = {
        {"nothing written", {}, ""},
        {"plain text", {"text\n"}, ""},
        {"style open", {"\x1b[1m\x1b[38;5;225m# Head"}, "\x1b[0m"},
        {"style reset", {"\x1b[1m# Head", "\x1b[0m\n"}, ""},
        {"empty reset", {"\x1b[3mx\x1b[m"}, ""},
        {"reset then a style in one sequence", {"\x1b[0;1mx"}, "\x1b[0m"},
        {"style after a reset", {"\x1b[0m\x1b[4mx"}, "\x1b[0m"},
        {"link open", {"\x1b]8;;http://x.invalid/\x1b\\text"}, "\x1b]8;;\x1b\\"},
        {"link closed", {"\x1b]8;;http://x.invalid/\x1b\\text\x1b]8;;\x1b\\"}, ""},
        {"link with parameters, closed by BEL", {"\x1b]8;id=1;u\x07t"}, "\x1b]8;;\x1b\\"},
        {"link and style open", {"\x1b]8;;u\x1b\\\x1b[4mte", "xt"}, "\x1b]8;;\x1b\\\x1b[0m"},
        {"link closed, style open", {"\x1b]8;;u\x1b\\\x1b[4mt", "\x1b]8;;\x1b\\ more"}, "\x1b[0m"},
        {"another OSC leaves the link alone", {"\x1b]8;;u\x1b\\", "\x1b]0;title\x07"}, "\x1b]8;;\x1b\\"},
        {"sequence cut at the end counts as open", {"x\x1b[38;5"}, "\x1b[0m"},
        {"lone escape at the end", {"x\x1b"}, "\x1b[0m"},
        {"style far into a long piece", {std::string(40, 'a') + "\x1b[1mx" + std::string(40, 'b')}, "\x1b[0m"},
        {"reset far into a long piece", {"\x1b[1m" + std::string(40, 'a') + "\x1b[0m" + std::string(40, 'b')}, ""},
        {"link closed far into a long piece",
         {"\x1b]8;;u\x1b\\" + std::string(40, 'a') + "\x1b]8;;\x1b\\" + std::string(40, 'b')}, ""},
    };
    for (const ControlsCase &c : cases) {
        SCOPED_TRACE(c.name);
        tavlo::OpenControls open;
        for (const std::string &piece : c.pieces) tavlo::follow_controls(open, piece.data(), piece.size());
        char out[tavlo::kClosingControlsSize];
        const std::size_t length = tavlo::closing_controls(open, out);
        EXPECT_EQ(std::string(out, length), c.closing);
    }
}

}  // namespace
