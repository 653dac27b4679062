// Following what terminal output leaves open from the pieces the sink took,
// and the bytes that close it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "terminal/open_controls.h"

namespace {

// Each case feeds its pieces to follow_controls one after another, in order; closing is the exact
// byte string closing_controls must then write, empty when nothing is left open.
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
        // When both are open, the link close comes before the style reset, as the "link and style
        // open" case expects.
        char out[tavlo::kClosingControlsSize];
        const std::size_t length = tavlo::closing_controls(open, out);
        EXPECT_EQ(std::string(out, length), c.closing);
    }
}

// Pieces made of the sequences the renderer writes, cut anywhere: what is
// left open after each piece is what reading every byte in order leaves.
TEST(OpenControls, EachPieceLeavesWhatItsSequencesInOrderLeave) {
    // The sequences the renderer writes: SGR styles and resets, ESC[2K (a CSI that is not SGR),
    // OSC 8 links opened, closed and ended by BEL, another OSC, and plain text.
    const char *const parts[] = {"text ", "\x1b[1m", "\x1b[38;5;225m", "\x1b[0m", "\x1b[m", "\x1b[0;1m",
                                 "\x1b[2K", "\x1b]8;;http://x.invalid/\x1b\\", "\x1b]8;;\x1b\\",
                                 "\x1b]8;id=1;u\x07", "\x1b]0;title\x07", "\n", "  \xe2\x94\x82 "};
    // The same rules read forwards, one sequence after another.
    auto in_order = [](tavlo::OpenControls &open, const std::string &piece) {
        // A reference model that reads each piece on its own, starting fresh at each piece, so a
        // sequence split across two pieces is judged only by its unfinished first half.
        for (std::size_t at = piece.find('\x1b'); at != std::string::npos; at = piece.find('\x1b', at)) {
            // An escape as the last byte of a piece counts as an open style, as in the "lone
            // escape at the end" case.
            if (++at == piece.size()) {
                open.style = true;
                return;
            }
            const char kind = piece[at++];
            if (kind == '[') {
                std::size_t final = at;
                while (final < piece.size() && !(piece[final] >= '@' && piece[final] <= '~')) ++final;
                // A CSI whose final byte in '@'..'~' is not inside the piece is counted as an open
                // style; the rest of that sequence in the next piece has no escape and changes
                // nothing.
                if (final == piece.size()) {
                    open.style = true;
                    return;
                }
                // Only SGR changes the style: "ESC[m" and "ESC[0m" close it, while "ESC[0;1m"
                // leaves it open; other finals such as the K of ESC[2K leave it as it was.
                if (piece[final] == 'm') open.style = !(final == at || (final == at + 1 && piece[at] == '0'));
                at = final + 1;
            } else if (kind == ']') {
                std::size_t stop = at;
                while (stop < piece.size() && piece[stop] != '\x1b' && piece[stop] != '\x07') ++stop;
                const std::string text = piece.substr(at, stop - at);
                // Only OSC 8 touches the link: it is open when text follows the second ';', so
                // "8;;" closes and "8;id=1;u" opens, while "0;title" is ignored.
                if (text.starts_with("8;")) {
                    const std::size_t target = text.find(';', 2);
                    open.link = target != std::string::npos && target + 1 < text.size();
                }
                // An OSC unterminated within the piece counts as an open style, like a cut CSI.
                if (stop == piece.size()) {
                    open.style = true;
                    return;
                }
                at = piece[stop] == '\x07' ? stop + 1 : std::min(stop + 2, piece.size());
            }
        }
    };
    // A fixed seed keeps the trials repeatable.
    std::mt19937 random(2024);
    for (int trial = 0; trial < 2000; ++trial) {
        std::string output;
        const int count = 1 + static_cast<int>(random() % 30);
        for (int i = 0; i < count; ++i) {
            output += parts[random() % std::size(parts)];
            // Runs of up to 39 letters put sequences far into long pieces.
            if (random() % 4 == 0) output += std::string(random() % 40, 'w');
        }
        tavlo::OpenControls followed;
        tavlo::OpenControls expected;
        for (std::size_t from = 0; from < output.size();) {
            // Pieces of 1 to 48 bytes, cut anywhere, including inside a sequence.
            const std::size_t length = std::min<std::size_t>(1 + random() % 48, output.size() - from);
            const std::string piece = output.substr(from, length);
            tavlo::follow_controls(followed, piece.data(), piece.size());
            in_order(expected, piece);
            // Checked after every piece, not only at the end.
            ASSERT_EQ(followed.style, expected.style) << "trial " << trial << " after byte " << from + length;
            ASSERT_EQ(followed.link, expected.link) << "trial " << trial << " after byte " << from + length;
            from += length;
        }
    }
}

}  // namespace
