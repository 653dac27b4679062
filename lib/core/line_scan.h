// Scans over document bytes sixteen at a time, for the per-line paths that
// look at every byte of a line before handing it on.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/char_class.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavlo::scan {

#if defined(__SSE2__)
namespace detail {

constexpr std::size_t kBlock = 16;

// One bit per byte of the sixteen at `bytes` that is no printable ASCII:
// below the space (bytes from 0x80 up are below it as signed bytes) or DEL.
inline uint32_t unprintable_marks(const char *bytes) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    const __m128i below = _mm_cmplt_epi8(block, _mm_set1_epi8(0x20));
    const __m128i del = _mm_cmpeq_epi8(block, _mm_set1_epi8(0x7F));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(below, del)));
}

}  // namespace detail
#endif

// The place of the first byte of `bytes` that is `a` or `b` (`length` when
// none is), sixteen bytes at a time: for short lines, where a call of
// memchr for each would cost more than the search.
inline std::size_t first_of_either(const char *bytes, std::size_t length, char a, char b) {
    std::size_t n = 0;
#if defined(__SSE2__)
    const __m128i want_a = _mm_set1_epi8(a);
    const __m128i want_b = _mm_set1_epi8(b);
    for (; n + detail::kBlock <= length; n += detail::kBlock) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + n));
        const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(block, want_a), _mm_cmpeq_epi8(block, want_b));
        const auto marks = static_cast<uint32_t>(_mm_movemask_epi8(found));
        if (marks != 0) return n + static_cast<std::size_t>(std::countr_zero(marks));
    }
#endif
    while (n < length && bytes[n] != a && bytes[n] != b) ++n;
    return n;
}

// The length of the run of printable ASCII (space to "~") at the start of
// `bytes`: chars::printable_ascii_run, sixteen bytes at a time. A text
// shorter than sixteen bytes goes the narrower way; the last block of a
// longer one is read overlapping the one before, never past the end.
inline std::size_t printable_run(const char *bytes, std::size_t length) {
#if defined(__SSE2__)
    using detail::kBlock;
    if (length < kBlock) return chars::printable_ascii_run(bytes, length);
    std::size_t n = 0;
    for (; n + kBlock <= length; n += kBlock) {
        const uint32_t marks = detail::unprintable_marks(bytes + n);
        if (marks != 0) return n + static_cast<std::size_t>(std::countr_zero(marks));
    }
    if (n == length) return n;
    // The bytes before n in the last block were found printable already.
    const std::size_t last = length - kBlock;
    const uint32_t marks = detail::unprintable_marks(bytes + last) >> (n - last);
    return marks != 0 ? n + static_cast<std::size_t>(std::countr_zero(marks)) : length;
#else
    return chars::printable_ascii_run(bytes, length);
#endif
}

// What one pass over a text finds about its ASCII.
struct AsciiFacts {
    bool high;       // a byte from 0x80 up (part of a multi-byte character)
    bool visible;    // every byte is visible ASCII (one column, no space)
    bool printable;  // every byte is printable ASCII (visible or the space)
};

// The facts of the `length` bytes at `bytes`, where the `readable` bytes
// from `bytes` on (at least `length`) may be read: a buffer's capacity lets
// the last block be read whole, with no branch on where the text ends
// within it. chars::has_high_byte and the ASCII runs of chars otherwise.
inline AsciiFacts ascii_facts(const char *bytes, std::size_t length, std::size_t readable) {
#if defined(__SSE2__)
    using detail::kBlock;
    if (readable >= kBlock) {
        uint32_t high = 0;
        uint32_t unprintable = 0;
        uint32_t spaces = 0;
        auto take = [&](const char *at, uint32_t keep) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            high |= static_cast<uint32_t>(_mm_movemask_epi8(block)) & keep;
            unprintable |= detail::unprintable_marks(at) & keep;
            spaces |= static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')))) & keep;
        };
        std::size_t n = 0;
        for (; n + kBlock <= length; n += kBlock) take(bytes + n, 0xFFFF);
        if (n < length) {
            const std::size_t tail = length - n;
            // The block at n when it can be read, else the one ending with
            // the text (which is then longer than a block).
            if (n + kBlock <= readable) {
                take(bytes + n, (1u << tail) - 1);
            } else {
                take(bytes + length - kBlock, 0xFFFFu << (kBlock - tail));
            }
        }
        return {high != 0, (unprintable | spaces) == 0, unprintable == 0};
    }
#else
    static_cast<void>(readable);
#endif
    return {chars::has_high_byte(bytes, length), chars::visible_ascii_run(bytes, length) == length,
            chars::printable_ascii_run(bytes, length) == length};
}

#if defined(__SSE2__)
namespace detail {

constexpr std::size_t kWindow = 64;

// One bit per byte of the `size` bytes at `bytes` (16 to 64 of them) that
// is no printable ASCII: four blocks of sixteen, the later ones moved back
// to end at the last byte where the text is shorter, so that every byte is
// tested and none is read past the end.
inline uint64_t window_unprintable_marks(const char *bytes, std::size_t size) {
    const std::size_t last = size - kBlock;
    const std::size_t second = std::min<std::size_t>(kBlock, last);
    const std::size_t third = std::min<std::size_t>(2 * kBlock, last);
    return uint64_t{unprintable_marks(bytes)} | uint64_t{unprintable_marks(bytes + second)} << second |
           uint64_t{unprintable_marks(bytes + third)} << third | uint64_t{unprintable_marks(bytes + last)} << last;
}

// printable_run for sixteen bytes or more, sixty-four at a time: a line of
// text is one window or two, however long it is within them.
inline std::size_t printable_windows(const char *bytes, std::size_t length) {
    std::size_t n = 0;
    while (length - n > kWindow) {
        const uint64_t marks = window_unprintable_marks(bytes + n, kWindow);
        if (marks != 0) return n + static_cast<std::size_t>(std::countr_zero(marks));
        n += kWindow;
    }
    if (n == 0) {
        const uint64_t marks = window_unprintable_marks(bytes, length);
        return marks != 0 ? static_cast<std::size_t>(std::countr_zero(marks)) : length;
    }
    // The last window ends at the last byte; the bytes before n in it were
    // found printable already.
    const std::size_t last = length - kWindow;
    const uint64_t marks = window_unprintable_marks(bytes + last, kWindow) >> (n - last);
    return marks != 0 ? n + static_cast<std::size_t>(std::countr_zero(marks)) : length;
}

}  // namespace detail
#endif

// scan::printable_run for texts of any length, with a longer one tested
// sixty-four bytes at a time and a short one (a word, a space, the rest of
// a line) by chars::printable_ascii_run, which reads its last bytes
// together, so that how far the scan goes does not depend on where the
// text ends within them.
inline std::size_t printable_prefix(const char *bytes, std::size_t length) {
#if defined(__SSE2__)
    if (length >= 16) return detail::printable_windows(bytes, length);
#endif
    return chars::printable_ascii_run(bytes, length);
}

}  // namespace tavlo::scan
