// The words at the start of quiet plain text that go to the line whole: the
// byte classes plain text gathers as they come, and the search for the words
// that fit in the room left on the line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/char_class.h"

namespace tavlo::inl {

using ByteSet = std::array<bool, 256>;

// `set` with `bytes` added.
constexpr ByteSet with_bytes(ByteSet set, std::string_view bytes) {
    for (const char c : bytes) set[static_cast<unsigned char>(c)] = true;
    return set;
}

// Bytes that plain text gathers as they come while nothing waits, whatever
// the word holds: word text and the punctuation that neither a construct
// nor a break rule looks at.
inline constexpr ByteSet kGatheredRun = with_bytes(chars::detail::kWordText, "'\"|{>");
// Inside a word without "?" or "!", the closing brackets too. "_" and "~"
// depend on the word and the options.
inline constexpr ByteSet kGatheredAsIs = with_bytes(kGatheredRun, "}])");
// The punctuation after which a space is a break either way.
inline constexpr ByteSet kBreakPunct = with_bytes({}, ".,:;!?");

// What fitting_words found: the words that fit, and the word after them.
struct FittingWords {
    std::size_t fit;       // bytes of the words that fit, each with its space
    std::size_t next_run;  // the run of kGatheredRun bytes at `fit`
    // The length of the word at `fit` when a space follows it but it does
    // not fit (0: none).
    std::size_t too_wide;

    friend bool operator==(const FittingWords &, const FittingWords &) = default;
};

// The words at the start of `bytes` that plain text takes whole while
// nothing waits, each followed by one space, whose bytes end within `room`:
// word text, "_" after a letter or digit, "~" where it is not a delimiter
// (`tilde_as_is`), and one closing ".,:;!?" (the space after it is a break
// either way, and the word is written with it). The word after the last
// that fits is described as well.
//
// Words of kGatheredRun bytes, each ending in at most one break byte and a
// space, are found sixteen bytes at a time as bit masks, without a branch
// per word; a word with a byte whose meaning depends on the word before it
// ("}])", "_", "~") goes to fitting_words_bytewise.
FittingWords fitting_words(const char *bytes, std::size_t length, std::size_t room, bool tilde_as_is);

// The same found a byte at a time, from `start` on: the start of a word at 0
// or just after the space of a word that fits (the words before it are
// taken as fitting).
FittingWords fitting_words_bytewise(const char *bytes, std::size_t length, std::size_t room, bool tilde_as_is,
                                    std::size_t start = 0);

// The ways to classify a block of sixteen bytes: a byte at a time, by
// comparisons of SSE2, by table shuffles of SSSE3. All find the same.
enum class BlockClassifier { portable, compared, shuffled };

// The classifiers this processor runs; fitting_words takes the last.
std::span<const BlockClassifier> available_classifiers();

// fitting_words with the blocks classified by `classifier`, one of
// available_classifiers().
FittingWords fitting_words(const char *bytes, std::size_t length, std::size_t room, bool tilde_as_is,
                           BlockClassifier classifier);

// The classes of up to sixteen bytes, one bit per byte (bit 0: the first).
struct ByteClassMasks {
    uint32_t gathered;  // kGatheredRun
    uint32_t spaces;
    uint32_t breaks;  // kBreakPunct

    friend bool operator==(const ByteClassMasks &, const ByteClassMasks &) = default;
};

// The classes of the `count` (at most sixteen) bytes at `bytes`.
ByteClassMasks classify_bytes(const char *bytes, std::size_t count, BlockClassifier classifier);

}  // namespace tavlo::inl
