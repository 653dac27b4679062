#include "terminal/inline/fitting_words.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace tavlo::inl {

FittingWords fitting_words_bytewise(const char *bytes, std::size_t length, std::size_t room, bool tilde_as_is,
                                    std::size_t start) {
    FittingWords found{start, 0, 0};
    while (start < length) {
        std::size_t n = start;
        std::size_t run_end = length;  // the first byte outside kGatheredRun
        for (; n < length; ++n) {
            const auto c = static_cast<uint8_t>(bytes[n]);
            if (kGatheredRun[c]) continue;
            if (run_end == length) run_end = n;
            if (kGatheredAsIs[c]) continue;
            if (c == '_' && n > start && chars::is_alnum(static_cast<uint8_t>(bytes[n - 1]))) continue;
            if (c == '~' && tilde_as_is) continue;
            break;
        }
        found.next_run = std::min(run_end, n) - start;
        if (n == start) break;
        if (n < length && kBreakPunct[static_cast<uint8_t>(bytes[n])]) ++n;
        if (n >= length || bytes[n] != ' ') break;
        if (n > room) {
            found.too_wide = n - start;
            break;
        }
        found.fit = n + 1;
        start = found.fit;
        found.next_run = 0;
    }
    return found;
}

namespace {

constexpr std::size_t kBlock = 16;
// The bytes a search looks at before it goes on from the last word found.
constexpr std::size_t kWindow = 64;

// The classes a byte at a time, for any processor.
ByteClassMasks portable_masks(const char *bytes) {
    ByteClassMasks masks{0, 0, 0};
    for (std::size_t i = 0; i < kBlock; ++i) {
        const auto c = static_cast<uint8_t>(bytes[i]);
        masks.gathered |= static_cast<uint32_t>(kGatheredRun[c]) << i;
        masks.spaces |= static_cast<uint32_t>(c == ' ') << i;
        masks.breaks |= static_cast<uint32_t>(kBreakPunct[c]) << i;
    }
    return masks;
}

#if defined(__SSE2__)

// Bytes from `low` to `high` (both below 0x80).
inline __m128i bytes_within(__m128i block, char low, char high) {
    const __m128i offset = _mm_sub_epi8(block, _mm_set1_epi8(low));
    return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(static_cast<char>(high - low))), offset);
}

inline __m128i bytes_equal(__m128i block, char c) { return _mm_cmpeq_epi8(block, _mm_set1_epi8(c)); }

// The classes of the sixteen bytes at `bytes`, by comparisons.
inline ByteClassMasks compared_masks(const char *bytes) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    // Visible ASCII: above the space and below DEL as signed bytes (bytes
    // from 0x80 up are negative).
    const __m128i visible =
        _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8(' ')), _mm_cmplt_epi8(block, _mm_set1_epi8(0x7F)));
    const __m128i bang = bytes_equal(block, '!');
    const __m128i comma = bytes_equal(block, ',');
    const __m128i dot = bytes_equal(block, '.');
    const __m128i colons = bytes_within(block, ':', ';');
    const __m128i question = bytes_equal(block, '?');
    const __m128i breaks = _mm_or_si128(_mm_or_si128(bang, question), _mm_or_si128(_mm_or_si128(comma, dot), colons));
    // The rest of the punctuation outside kGatheredRun: "&", "()*", "<",
    // "[\]", "_`" and "}~".
    __m128i syntax = _mm_or_si128(bytes_equal(block, '&'), bytes_within(block, '(', '*'));
    syntax = _mm_or_si128(syntax, _mm_or_si128(bytes_equal(block, '<'), bytes_within(block, '[', ']')));
    syntax = _mm_or_si128(syntax, _mm_or_si128(bytes_within(block, '_', '`'), bytes_within(block, '}', '~')));
    const __m128i gathered = _mm_andnot_si128(_mm_or_si128(syntax, breaks), visible);
    return {static_cast<uint32_t>(_mm_movemask_epi8(gathered)),
            static_cast<uint32_t>(_mm_movemask_epi8(bytes_equal(block, ' '))),
            static_cast<uint32_t>(_mm_movemask_epi8(breaks))};
}

// Shuffle tables: the class bits of a byte are those of its low half's
// entry and its high half's entry together. Bit h - 2 stands for "a byte
// of kGatheredRun whose high half is h" (h from 2 to 7: every such byte is
// printable ASCII); bits 6 and 7 for "a byte of kBreakPunct whose high half
// is 2 or 3" (all of them are).
constexpr uint8_t kGatheredBits = 0x3F;
constexpr uint8_t kBreakBits = 0xC0;

constexpr std::array<uint8_t, 16> low_half_classes() {
    std::array<uint8_t, 16> table{};
    for (unsigned low = 0; low < 16; ++low) {
        for (unsigned high = 2; high < 8; ++high) {
            if (kGatheredRun[high * 16 + low]) table[low] |= static_cast<uint8_t>(1u << (high - 2));
        }
        if (kBreakPunct[0x20 + low]) table[low] |= 0x40;
        if (kBreakPunct[0x30 + low]) table[low] |= 0x80;
    }
    return table;
}

constexpr std::array<uint8_t, 16> high_half_classes() {
    std::array<uint8_t, 16> table{};
    for (unsigned high = 2; high < 8; ++high) table[high] = static_cast<uint8_t>(1u << (high - 2));
    table[2] |= 0x40;
    table[3] |= 0x80;
    return table;
}

// The tables cover every byte of both sets.
constexpr bool covered_by_halves() {
    for (unsigned c = 0; c < 256; ++c) {
        if (kGatheredRun[c] && (c < 0x20 || c >= 0x80)) return false;
        if (kBreakPunct[c] && (c < 0x20 || c >= 0x40)) return false;
    }
    return true;
}
static_assert(covered_by_halves());

constexpr std::array<uint8_t, 16> kLowHalfClasses = low_half_classes();
constexpr std::array<uint8_t, 16> kHighHalfClasses = high_half_classes();

// The classes of the sixteen bytes at `bytes`, by two table shuffles.
[[gnu::target("ssse3")]] inline ByteClassMasks shuffled_masks(const char *bytes) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i low_table = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kLowHalfClasses.data()));
    const __m128i high_table = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kHighHalfClasses.data()));
    const __m128i low = _mm_and_si128(block, nibble);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(block, 4), nibble);
    const __m128i classes = _mm_and_si128(_mm_shuffle_epi8(low_table, low), _mm_shuffle_epi8(high_table, high));
    const __m128i zero = _mm_setzero_si128();
    const __m128i not_gathered = _mm_cmpeq_epi8(_mm_and_si128(classes, _mm_set1_epi8(kGatheredBits)), zero);
    const __m128i not_break =
        _mm_cmpeq_epi8(_mm_and_si128(classes, _mm_set1_epi8(static_cast<char>(kBreakBits))), zero);
    constexpr uint32_t kAll = 0xFFFF;
    return {static_cast<uint32_t>(_mm_movemask_epi8(not_gathered)) ^ kAll,
            static_cast<uint32_t>(_mm_movemask_epi8(bytes_equal(block, ' '))),
            static_cast<uint32_t>(_mm_movemask_epi8(not_break)) ^ kAll};
}

#endif

// Bits below `n` (at most 64).
constexpr uint64_t bits_below(std::size_t n) { return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }

// The bytes of a window of the text from a word's start, one bit per byte.
struct WindowMasks {
    uint64_t gathered = 0;
    uint64_t spaces = 0;
    uint64_t breaks = 0;

    // The classes of a block at `at`, read `back` bytes early (the bytes
    // before `at` are dropped).
    void add(const ByteClassMasks &block, std::size_t at, std::size_t back) {
        gathered |= uint64_t{block.gathered >> back} << at;
        spaces |= uint64_t{block.spaces >> back} << at;
        breaks |= uint64_t{block.breaks >> back} << at;
    }

    // A break byte that closes a word: after a gathered byte, before a space.
    uint64_t closing_breaks() const { return breaks & (gathered << 1) & (spaces >> 1); }
    // The spaces that end a word: after a gathered byte or a closing break.
    uint64_t word_ends() const { return spaces & ((gathered | closing_breaks()) << 1); }
    // Bytes outside the words of the masks, of the first `known` bytes.
    uint64_t stops(std::size_t known) const {
        return ~(gathered | closing_breaks() | word_ends()) & bits_below(known);
    }
};

// A byte whose place in a word depends on the bytes before it.
constexpr ByteSet kWordHistory = with_bytes({}, "}])_~");

// fitting_words on a text of at least one block, with the classes of each
// block from `Classify`.
template <ByteClassMasks (*Classify)(const char *)>
[[gnu::always_inline]] inline FittingWords masked_search(const char *bytes, std::size_t length, std::size_t room,
                                                         bool tilde_as_is) {
    // A space at `length` or beyond cannot be: more room changes nothing.
    room = std::min(room, length);
    std::size_t base = 0;  // a word's start: 0, or just after the space of a word that fits
    for (;;) {
        const char *text = bytes + base;
        const std::size_t rest = length - base;
        const std::size_t available = std::min(rest, kWindow);
        // The spaces of words that fit, counted from `base` (which is at
        // most one past the room).
        const uint64_t in_room = bits_below(std::min<std::size_t>(room + 1 - base, kWindow));
        // The first two blocks go without a test between them: most
        // searches settle within them. Then blocks are classified until a
        // stop or a word end beyond the room settles the search. A break
        // byte that is the last byte known may close a word yet: it is not
        // taken for a stop before the text ends. The text is at least a
        // block long, so a block shorter than sixteen bytes is read ending
        // where it ends, overlapping bytes already classified (or before
        // `base`).
        WindowMasks masks;
        std::size_t count = std::min(available, 2 * kBlock);
        const std::size_t first = std::min(count, kBlock);
        masks.add(Classify(text + first - kBlock), 0, kBlock - first);
        masks.add(Classify(text + count - kBlock), kBlock, 2 * kBlock - count);
        uint64_t ends = masks.word_ends();
        uint64_t stops = masks.stops(count == rest ? count : count - 1);
        while ((stops | (ends & ~in_room)) == 0 && count < available) {
            const std::size_t take = std::min(kBlock, available - count);
            masks.add(Classify(text + count + take - kBlock), count, kBlock - take);
            count += take;
            ends = masks.word_ends();
            stops = masks.stops(count == rest ? count : count - 1);
        }
        // The words before the first stop are words of the masks.
        if (stops != 0) ends &= bits_below(static_cast<std::size_t>(std::countr_zero(stops)));
        const uint64_t fitting = ends & in_room;
        const auto fit = static_cast<std::size_t>(std::bit_width(fitting));
        const uint64_t beyond = ends & ~in_room;
        if (beyond != 0) {
            // The word after the last that fits ends with a space, beyond
            // the room.
            const auto space = static_cast<std::size_t>(std::countr_zero(beyond));
            const auto run = static_cast<std::size_t>(std::countr_zero(~masks.gathered >> fit));
            return {base + fit, run, space - fit};
        }
        if (stops != 0) {
            const auto stop = static_cast<std::size_t>(std::countr_zero(stops));
            // Up to the stop, the word at `fit` is a gathered run, and the
            // stop ends it unless its meaning depends on the word.
            if (kWordHistory[static_cast<uint8_t>(text[stop])]) {
                return fitting_words_bytewise(bytes, length, room, tilde_as_is, base + fit);
            }
            return {base + fit, stop - fit, 0};
        }
        // A gathered run that reaches the end of the text.
        if (count == rest) return {base + fit, count - fit, 0};
        // The window is full: on from the last word found in it.
        if (fit == 0) return fitting_words_bytewise(bytes, length, room, tilde_as_is, base);
        base += fit;
    }
}

FittingWords portable_search(const char *bytes, std::size_t length, std::size_t room, bool tilde_as_is) {
    return masked_search<portable_masks>(bytes, length, room, tilde_as_is);
}

#if defined(__SSE2__)

FittingWords compared_search(const char *bytes, std::size_t length, std::size_t room, bool tilde_as_is) {
    return masked_search<compared_masks>(bytes, length, room, tilde_as_is);
}

[[gnu::target("ssse3")]] FittingWords shuffled_search(const char *bytes, std::size_t length, std::size_t room,
                                                      bool tilde_as_is) {
    return masked_search<shuffled_masks>(bytes, length, room, tilde_as_is);
}

bool processor_shuffles() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}

#endif

// The best way this processor has.
const BlockClassifier kBestClassifier =
#if defined(__SSE2__)
    processor_shuffles() ? BlockClassifier::shuffled : BlockClassifier::compared;
#else
    BlockClassifier::portable;
#endif

}  // namespace

std::span<const BlockClassifier> available_classifiers() {
#if defined(__SSE2__)
    static constexpr BlockClassifier kWithShuffles[] = {BlockClassifier::portable, BlockClassifier::compared,
                                                        BlockClassifier::shuffled};
    return std::span(kWithShuffles).first(kBestClassifier == BlockClassifier::shuffled ? 3 : 2);
#else
    static constexpr BlockClassifier kPortable[] = {BlockClassifier::portable};
    return kPortable;
#endif
}

ByteClassMasks classify_bytes(const char *bytes, std::size_t count, BlockClassifier classifier) {
    char block[kBlock] = {};
    if (count > 0) std::memcpy(block, bytes, std::min(count, kBlock));
    switch (classifier) {
#if defined(__SSE2__)
        case BlockClassifier::compared:
            return compared_masks(block);
        case BlockClassifier::shuffled:
            return shuffled_masks(block);
#endif
        default:
            return portable_masks(block);
    }
}

FittingWords fitting_words(const char *bytes, std::size_t length, std::size_t room, bool tilde_as_is,
                           BlockClassifier classifier) {
    // A short text costs the byte at a time search less than a block.
    if (length < kBlock) return fitting_words_bytewise(bytes, length, room, tilde_as_is);
    switch (classifier) {
#if defined(__SSE2__)
        case BlockClassifier::compared:
            return compared_search(bytes, length, room, tilde_as_is);
        case BlockClassifier::shuffled:
            return shuffled_search(bytes, length, room, tilde_as_is);
#endif
        default:
            return portable_search(bytes, length, room, tilde_as_is);
    }
}

FittingWords fitting_words(const char *bytes, std::size_t length, std::size_t room, bool tilde_as_is) {
    if (length < kBlock) return fitting_words_bytewise(bytes, length, room, tilde_as_is);
#if defined(__SSE2__)
    if (kBestClassifier == BlockClassifier::shuffled) return shuffled_search(bytes, length, room, tilde_as_is);
    return compared_search(bytes, length, room, tilde_as_is);
#else
    return portable_search(bytes, length, room, tilde_as_is);
#endif
}

}  // namespace tavlo::inl
