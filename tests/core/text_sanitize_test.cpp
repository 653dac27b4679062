// Safe text: every byte value, every C1 code point, every scalar value,
// malformed samples, CR LF line ends, and the same output for every way of
// cutting the text into pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/text_sanitize.h"

using namespace tavlo;

namespace {

// UTF-8 encoding of U+FFFD, which each rejected byte or C1 code point becomes.
const std::string kFFFD = "\xEF\xBF\xBD";

// Encodes by the standard UTF-8 ranges without validating; for example, 0x2421 gives E2 90 A1.
// Tests skip surrogates themselves.
std::string utf8(uint32_t code) {
    std::string s;
    if (code < 0x80) {
        s += static_cast<char>(code);
    } else if (code < 0x800) {
        s += static_cast<char>(0xC0 | (code >> 6));
        s += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        s += static_cast<char>(0xE0 | (code >> 12));
        s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (code >> 18));
        s += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (code & 0x3F));
    }
    return s;
}

// The text cut at the given offsets (ascending), each piece sanitised in
// turn with one carry, then finished.
std::string sanitize_pieces(const std::string &text, const std::vector<std::size_t> &cuts) {
    std::string out;
    auto append = [&out](const char *bytes, std::size_t length) {
        out.append(bytes, length);
        return Result::ok;
    };
    // One carry spans all pieces, so a sequence or CR split at a cut is completed by the next
    // piece, and finish emits whatever is still waiting.
    SanitizeCarry carry{};
    std::size_t start = 0;
    for (std::size_t cut : cuts) {
        // Cuts must be ascending. Equal cuts give empty pieces, which must not disturb the carry.
        EXPECT_EQ(sanitize_text(carry, text.data() + start, cut - start, append), Result::ok);
        start = cut;
    }
    EXPECT_EQ(sanitize_text(carry, text.data() + start, text.size() - start, append), Result::ok);
    EXPECT_EQ(sanitize_finish(carry, append), Result::ok);
    return out;
}

std::string sanitize(const std::string &text) { return sanitize_pieces(text, {}); }

// Every byte becomes its own piece, so every multi-byte sequence crosses a cut.
std::string one_byte_pieces(const std::string &text) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i < text.size(); ++i) cuts.push_back(i);
    return sanitize_pieces(text, cuts);
}

}  // namespace

// Tab, LF and printable ASCII pass unchanged. NUL and every lone byte from 0x80 up become U+FFFD,
// and DEL becomes U+2421. Other C0 bytes become U+2400 plus the byte, so 0x1B gives U+241B and a
// lone CR gives U+240D.
TEST(TextSanitize, EveryByteValueAloneIsShownAsOneVisibleCharacter) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        std::string expected;
        if (b == '\t' || b == '\n' || (b >= 0x20 && b < 0x7F)) {
            expected = byte;
        } else if (b == 0x00 || b >= 0x80) {
            expected = kFFFD;
        } else if (b == 0x7F) {
            expected = utf8(0x2421);
        } else {
            expected = utf8(0x2400 + static_cast<uint32_t>(b));
        }
        EXPECT_EQ(sanitize(byte), expected) << "byte " << b;
        // Inside text, with a following byte that cannot continue it.
        EXPECT_EQ(sanitize("a" + byte + "b"), "a" + expected + "b") << "byte " << b;
    }
}

// All scalar values go into one text, except surrogates and the C0 controls plus DEL, which are
// checked elsewhere. Each two-byte C1 code point must come out as a single U+FFFD.
TEST(TextSanitize, EveryScalarValueOutsideTheControlsPassesUnchanged) {
    std::string text;
    std::string expected;
    for (uint32_t code = 0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        const std::string encoded = utf8(code);
        const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
        if (!control || code == '\t' || code == '\n') {
            text += encoded;
            expected += encoded;
        } else if (code >= 0x80) {
            text += encoded;
            expected += kFFFD;
        }
    }
    EXPECT_EQ(sanitize(text), expected);
}

// Each two-byte C1 sequence yields one replacement, not two, both whole and byte by byte. U+00A0
// marks the boundary.
TEST(TextSanitize, EveryC1CodePointBecomesOneReplacementCharacter) {
    for (uint32_t code = 0x80; code <= 0x9F; ++code) {
        const std::string encoded = utf8(code);
        EXPECT_EQ(sanitize("x" + encoded + "y"), "x" + kFFFD + "y") << code;
        EXPECT_EQ(one_byte_pieces("x" + encoded + "y"), "x" + kFFFD + "y") << code;
    }
    // The first code point after them is text.
    EXPECT_EQ(sanitize(utf8(0xA0)), utf8(0xA0));
}

// Each byte of an invalid or truncated sequence becomes its own replacement. A following valid
// lead still starts a fresh character, so E2 C3 A9 keeps the é. ESC and BEL become visible
// pictures, CR LF becomes LF, and a CR without an LF becomes visible.
TEST(TextSanitize, EachByteOfAMalformedSequenceIsReplacedOnItsOwn) {
    const struct {
        const char *name;
        std::string input;
        std::string expected;
    } cases[] = {
        {"stray continuation", "a\x80z", "a" + kFFFD + "z"},
        {"overlong two bytes", "\xC0\x80", kFFFD + kFFFD},
        {"overlong C1", "\xC1\xBF", kFFFD + kFFFD},
        {"overlong three bytes", "\xE0\x80\xAF", kFFFD + kFFFD + kFFFD},
        {"overlong four bytes", "\xF0\x80\x80\xAF", kFFFD + kFFFD + kFFFD + kFFFD},
        {"surrogate", "\xED\xA0\x80", kFFFD + kFFFD + kFFFD},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
        {"lead F5", "\xF5\x80\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
        {"lead FF", "\xFF", kFFFD},
        {"cut before ASCII", "\xE2\x82" "A", kFFFD + kFFFD + "A"},
        {"cut before another lead", "\xE2\xC3\xA9", kFFFD + "\xC3\xA9"},
        {"cut at the end", "ok\xF0\x9F\x98", "ok" + kFFFD + kFFFD + kFFFD},
        {"ESC sequence", "\x1b[2K", utf8(0x241B) + "[2K"},
        {"8-bit CSI", "\x9b" "2J", kFFFD + "2J"},
        {"encoded CSI", "\xC2\x9B" "2J", kFFFD + "2J"},
        {"OSC with BEL", "\x1b]0;t\x07", utf8(0x241B) + "]0;t" + utf8(0x2407)},
        {"CR LF", "a\r\nb", "a\nb"},
        {"lone CR", "a\rb", std::string("a") + utf8(0x240D) + "b"},
        {"CR CR LF", "\r\r\n", utf8(0x240D) + "\n"},
        {"CR at the end", "a\r", std::string("a") + utf8(0x240D)},
        {"well-formed neighbours", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sanitize(c.input), c.expected) << c.name;
        EXPECT_EQ(one_byte_pieces(c.input), c.expected) << c.name;
    }
}

// Every byte value, multi-byte samples and CRs are mixed in, ending with a truncated sequence, CR
// LF and a lone lead. Each single cut, including one at the end, must match the whole-text result;
// pairs of cuts may be equal and give an empty middle piece.
TEST(TextSanitize, EveryCutIntoTwoOrThreePiecesGivesTheSameOutput) {
    std::string text = "plain \t\n\r\n\r x";
    for (int b = 0; b < 256; ++b) text += static_cast<char>(b);
    text += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xC2\x85\xED\xA0\x80\xF4\x90\x80\x80\xE2\x82" "A";
    text += "\xF0\x9F\x98\r\n\xC2";
    const std::string whole = sanitize(text);
    for (std::size_t i = 0; i <= text.size(); ++i) {
        ASSERT_EQ(sanitize_pieces(text, {i}), whole) << "cut at " << i;
    }
    // Three pieces: every pair of cuts within a window that holds the
    // multi-byte samples.
    const std::size_t from = text.size() - 40;
    for (std::size_t i = from; i <= text.size(); ++i) {
        for (std::size_t j = i; j <= text.size(); ++j) {
            ASSERT_EQ(sanitize_pieces(text, {i, j}), whole) << "cuts at " << i << ", " << j;
        }
    }
    EXPECT_EQ(one_byte_pieces(text), whole);
}

// "abc" and "def" are passed as pointers into the input, with "def" at offset 4. The middle call
// carries the picture for 0x01, so its address is not checked.
TEST(TextSanitize, CleanStretchesArePassedOnWithoutCopying) {
    const std::string text = "abc\x01" "def";
    std::vector<const char *> starts;
    SanitizeCarry carry{};
    (void)sanitize_text(carry, text.data(), text.size(), [&](const char *bytes, std::size_t) {
        starts.push_back(bytes);
        return Result::ok;
    });
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0], text.data());
    EXPECT_EQ(starts[2], text.data() + 4);
}

// Unchecked, "ab\x01cd\x02" would need four receiver calls, but the walk stops at the second one,
// the first failure.
TEST(TextSanitize, AFailingReceiverStopsTheWalk) {
    const std::string text = "ab\x01" "cd\x02";
    int calls = 0;
    SanitizeCarry carry{};
    const Result result = sanitize_text(carry, text.data(), text.size(), [&](const char *, std::size_t) {
        return ++calls == 2 ? Result::failed : Result::ok;
    });
    EXPECT_EQ(result, Result::failed);
    EXPECT_EQ(calls, 2);
    auto fine = [](const char *, std::size_t) { return Result::ok; };
    auto failing = [](const char *, std::size_t) { return Result::failed; };
    // A waiting character whose completion cannot be passed on.
    carry = SanitizeCarry{};
    // C3 waits in the carry. A9 completes é, which the failing receiver then refuses.
    EXPECT_EQ(sanitize_text(carry, "\xC3", 1, fine), Result::ok);
    EXPECT_EQ(sanitize_text(carry, "\xA9", 1, failing), Result::failed);
    carry = SanitizeCarry{};
    EXPECT_EQ(sanitize_text(carry, "\xE2\x82", 2, fine), Result::ok);
    EXPECT_EQ(sanitize_finish(carry, failing), Result::failed);
    // The carry is emptied even though the receiver failed, so a later finish has nothing left to
    // emit.
    EXPECT_EQ(carry.length, 0);
}
