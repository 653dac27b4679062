// Document text made safe to show: every control and every byte that is not
// part of well-formed UTF-8 becomes a visible one-column character, so that
// text can never act on a terminal or a page.
//
//   NUL, U+0080..U+009F, malformed bytes   -> U+FFFD (one per byte)
//   other C0 controls but tab and line feed -> U+2400 + code (control pictures)
//   DEL                                     -> U+2421
//   CR directly followed by LF              -> dropped (the line end stays)
//
// The text may arrive in pieces of any size: a character cut between two
// pieces waits in a SanitizeCarry and is judged whole, so the output does not
// depend on where the text was cut. Clean stretches are passed on as they
// are, without copying.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/char_class.h"
#include "core/result.h"

namespace tavlo {

// Bytes at the end of one piece that cannot be judged before the next: the
// first bytes of a cut character, or a CR that may begin a CR LF.
struct SanitizeCarry {
    uint8_t bytes[3];
    uint8_t length;  // 0: nothing waits
};

namespace sanitize_detail {

inline constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
inline constexpr std::size_t kPictureLength = 3;

// Length of the character a lead byte starts (0: never a lead byte) and the
// range its second byte must lie in, as well-formed UTF-8 requires (no
// overlong forms, no surrogates, nothing above U+10FFFF).
struct LeadRule {
    uint8_t length;
    uint8_t second_low;
    uint8_t second_high;
};

constexpr LeadRule lead_rule(uint8_t b) {
    if (b < 0x80) return {1, 0, 0};
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// ASCII that passes unchanged: printable characters, tab and line feed.
constexpr bool is_clean_ascii(uint8_t b) {
    return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n';
}

enum class Verdict : uint8_t {
    clean,    // pass the bytes on
    replace,  // one U+FFFD for the bytes
    picture,  // the control picture of the byte
    drop,     // the CR of a CR LF
    wait,     // cut at the end of the piece: decide with the next one
};

struct Judged {
    Verdict verdict;
    uint8_t size;  // bytes judged
};

// Judges the character at the start of `available` (at least 1) bytes. At
// the end of the text (`at_end`) nothing waits: a cut character is
// malformed and a lone CR is a control.
constexpr Judged judge(const uint8_t *bytes, std::size_t available, bool at_end) {
    const uint8_t b = bytes[0];
    if (is_clean_ascii(b)) return {Verdict::clean, 1};
    if (b == '\r') {
        if (available == 1) return {at_end ? Verdict::picture : Verdict::wait, 1};
        return {bytes[1] == '\n' ? Verdict::drop : Verdict::picture, 1};
    }
    if (b < 0x80) return {Verdict::picture, 1};
    const LeadRule rule = lead_rule(b);
    if (rule.length == 0) return {Verdict::replace, 1};
    std::size_t n = 1;
    while (n < rule.length && n < available) {
        const uint8_t next = bytes[n];
        const bool fits = n == 1 ? next >= rule.second_low && next <= rule.second_high
                                 : next >= 0x80 && next <= 0xBF;
        if (!fits) return {Verdict::replace, 1};
        ++n;
    }
    if (n < rule.length) {
        return at_end ? Judged{Verdict::replace, 1} : Judged{Verdict::wait, static_cast<uint8_t>(n)};
    }
    // U+0080..U+009F, the C1 controls, are C2 followed by 80..9F.
    if (b == 0xC2 && bytes[1] < 0xA0) return {Verdict::replace, 2};
    return {Verdict::clean, rule.length};
}

// The visible stand-in for an ASCII control: U+FFFD for NUL, U+2421 for
// DEL, U+2400 + code for the others.
constexpr void control_picture(uint8_t b, char out[kPictureLength]) {
    if (b == 0x00) {
        for (std::size_t k = 0; k < kPictureLength; ++k) out[k] = kReplacement[k];
        return;
    }
    const unsigned code = b == 0x7F ? 0x2421u : 0x2400u + b;
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
}

// Passes on the stand-in for a judged character that is not clean.
template <typename Out>
Result pass_stand_in(const Judged &judged, uint8_t first, Out &out) {
    if (judged.verdict == Verdict::replace) return out(kReplacement, kPictureLength);
    if (judged.verdict != Verdict::picture) return Result::ok;
    char picture[kPictureLength];
    control_picture(first, picture);
    return out(picture, kPictureLength);
}

// Judges the bytes waiting in `carry` together with the first bytes of the
// new piece, until nothing waits or the piece is used up. Returns the
// number of bytes of the piece taken, or -1 when `out` failed.
template <typename Out>
std::ptrdiff_t resume_carry(SanitizeCarry &carry, const uint8_t *bytes, std::size_t length,
                            Out &out) {
    std::size_t taken = 0;
    while (carry.length > 0 && taken < length) {
        uint8_t joined[6];
        std::size_t size = carry.length;
        for (std::size_t k = 0; k < carry.length; ++k) joined[k] = carry.bytes[k];
        while (size < sizeof joined && taken + (size - carry.length) < length) {
            joined[size] = bytes[taken + (size - carry.length)];
            ++size;
        }
        const Judged judged = judge(joined, size, false);
        if (judged.verdict == Verdict::wait) {  // still cut: all of it waits
            for (std::size_t k = 0; k < judged.size; ++k) carry.bytes[k] = joined[k];
            carry.length = judged.size;
            return static_cast<std::ptrdiff_t>(length);
        }
        const Result passed = judged.verdict == Verdict::clean
                                  ? out(reinterpret_cast<const char *>(joined), judged.size)
                                  : pass_stand_in(judged, joined[0], out);
        if (failed(passed)) return -1;
        if (judged.size < carry.length) {
            carry.length = static_cast<uint8_t>(carry.length - judged.size);
            for (std::size_t k = 0; k < carry.length; ++k) carry.bytes[k] = carry.bytes[k + judged.size];
        } else {
            taken += judged.size - carry.length;
            carry.length = 0;
        }
    }
    return static_cast<std::ptrdiff_t>(taken);
}

}  // namespace sanitize_detail

// Passes `length` bytes on to `out` as safe text. `out` is called with
// (const char *bytes, std::size_t length) and returns a Result; the first
// failure stops the text and is returned. Bytes that cannot be judged before
// the next piece stay in `carry`, for the next call or sanitize_finish.
template <typename Out>
Result sanitize_text(SanitizeCarry &carry, const char *text, std::size_t length, Out &&out) {
    using namespace sanitize_detail;
    const auto *bytes = reinterpret_cast<const uint8_t *>(text);
    const std::ptrdiff_t resumed = resume_carry(carry, bytes, length, out);
    if (resumed < 0) return Result::failed;
    std::size_t i = static_cast<std::size_t>(resumed);
    std::size_t clean = i;  // start of the clean stretch not passed on yet
    while (i < length) {
        // The common case, kept cheap: a run of printable ASCII.
        i += chars::printable_ascii_run(text + i, length - i);
        if (i == length) break;
        if (is_clean_ascii(bytes[i])) {
            ++i;
            continue;
        }
        const Judged judged = judge(bytes + i, length - i, false);
        if (judged.verdict == Verdict::clean) {
            i += judged.size;
            continue;
        }
        if (i > clean) TAVLO_TRY(out(text + clean, i - clean));
        if (judged.verdict == Verdict::wait) {
            for (std::size_t k = 0; k < judged.size; ++k) carry.bytes[k] = bytes[i + k];
            carry.length = judged.size;
            return Result::ok;
        }
        TAVLO_TRY(pass_stand_in(judged, bytes[i], out));
        i += judged.size;
        clean = i;
    }
    return i > clean ? out(text + clean, i - clean) : Result::ok;
}

// Ends the text: whatever still waits in `carry` is passed on, a CR as its
// picture and each byte of a cut character as one U+FFFD.
template <typename Out>
Result sanitize_finish(SanitizeCarry &carry, Out &&out) {
    using namespace sanitize_detail;
    std::size_t i = 0;
    const std::size_t length = carry.length;
    carry.length = 0;
    while (i < length) {
        const Judged judged = judge(carry.bytes + i, length - i, true);
        TAVLO_TRY(pass_stand_in(judged, carry.bytes[i], out));
        i += judged.size;
    }
    return Result::ok;
}

// A whole text at once (a title, a label): the safe text is written to
// `out` when it is given, and its length returned. It is at most three
// times as long as the text, so a caller may count first and then fill.
inline std::size_t sanitize_whole(const char *text, std::size_t length, char *out) {
    std::size_t size = 0;
    auto put = [out, &size](const char *bytes, std::size_t n) {
        if (out != nullptr) {
            for (std::size_t k = 0; k < n; ++k) out[size + k] = bytes[k];
        }
        size += n;
        return Result::ok;
    };
    SanitizeCarry carry{};
    (void)sanitize_text(carry, text, length, put);
    (void)sanitize_finish(carry, put);
    return size;
}

}  // namespace tavlo
