// Buffers that release themselves, records on the pool, inline texts,
// objects made on hooks, the character classes and short copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <utility>

#include "core/char_class.h"
#include "core/copy_bytes.h"
#include "core/inline_string.h"
#include "core/make.h"
#include "core/owned_buffer.h"
#include "counting_hooks.h"

namespace tavlo {
namespace {

// Three buffers share one set of counting hooks, so the counts after the block show whether moves
// and destruction returned each block exactly once.
TEST(OwnedBuffer, GivesItsMemoryBackWhenDroppedOrMovedOver) {
    CountingHooks counter;
    AllocatorHooks hooks = counter.hooks();
    {
        OwnedBuffer first(hooks);
        ASSERT_FALSE(failed(first.append("abc", 8)));
        // Appending to a non-empty buffer keeps the earlier bytes in front, so the view must read
        // abc followed by the twenty x's, 23 bytes in all.
        ASSERT_FALSE(failed(first.append(std::string(20, 'x'), 8)));
        EXPECT_EQ(first.view(), "abc" + std::string(20, 'x'));
        // A zero byte sits just past the last counted byte, so data() can be read as a C string
        // while size() leaves the terminator out.
        EXPECT_EQ(first.data()[first.size()], '\0');
        OwnedBuffer second(std::move(first));
        // The moved-from buffer is left with no block and no size, so its destructor at the end of
        // the scope has nothing to return.
        EXPECT_EQ(first.size(), 0u);
        EXPECT_EQ(first.data(), nullptr);
        OwnedBuffer third(hooks);
        ASSERT_FALSE(failed(third.append("y", 4)));
        third = std::move(second);  // third's own block goes back now
        EXPECT_EQ(third.size(), 23u);
        // After the move-assignment only the block that holds the 23 bytes is still live, because
        // the one-byte buffer's block was already returned.
        EXPECT_EQ(counter.live.size(), 1u);
    }
    EXPECT_TRUE(counter.live.empty());
    // Equal byte totals show that every return reported the same size that the matching request
    // obtained.
    EXPECT_EQ(counter.bytes_obtained, counter.bytes_returned);
}

TEST(OwnedBuffer, KeepsItsContentsWhenGrowthFails) {
    CountingHooks counter;
    AllocatorHooks hooks = counter.hooks();
    OwnedBuffer buffer(hooks);
    ASSERT_FALSE(failed(buffer.append("abcd", 8)));
    // Refuses the very next allocation request, so the append below fails only if it needs new
    // memory.
    counter.fail_at = counter.requests + 1;
    EXPECT_TRUE(failed(buffer.append("0123456789", 8)));
    // A refused growth leaves the old block and its four bytes in place, not a partial or emptied
    // buffer.
    EXPECT_EQ(buffer.view(), "abcd");
    // release() returns the block before the buffer leaves scope, and the live set must then be
    // empty.
    buffer.release();
    EXPECT_TRUE(counter.live.empty());
}

TEST(PoolArray, HoldsRecordsInOrderAndShrinksWithinItsRoom) {
    struct Pair {
        int a;
        double b;
    };
    CountingHooks counter;
    AllocatorHooks hooks = counter.hooks();
    {
        PoolArray<Pair> pairs(hooks);
        // One hundred records are pushed, and across any growth the earlier records must keep
        // their order and values.
        for (int i = 0; i < 100; ++i) ASSERT_FALSE(failed(pairs.push_back({i, i * 0.5}, 4)));
        ASSERT_EQ(pairs.size(), 100u);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(pairs[static_cast<std::size_t>(i)].a, i);
        // The last record was pushed with i = 99, so b is 99 * 0.5 = 49.5.
        EXPECT_EQ(pairs.back().b, 49.5);
        // Shrinks the count to 10 inside the room already held, and span(), begin() and end() must
        // all follow the new size.
        pairs.resize_within(10);
        EXPECT_EQ(pairs.span().size(), 10u);
        EXPECT_EQ(pairs.end() - pairs.begin(), 10);
        pairs.clear();
        EXPECT_TRUE(pairs.empty());
    }
    // Leaving the scope must return every block the array took, after clear() as well.
    EXPECT_TRUE(counter.live.empty());
}

TEST(InlineString, KeepsWhatFitsAndATerminator) {
    // Capacity 8 holds seven characters plus the terminator.
    InlineString<8> text;
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(text.append("abc"));
    // An append that overflows still stores the part that fits and returns false, so 3 + 4 = 7
    // characters end up stored.
    EXPECT_FALSE(text.append("defghij"));  // four of them fit
    EXPECT_EQ(text.view(), "abcdefg");
    EXPECT_TRUE(text.full());
    EXPECT_FALSE(text.push_back('x'));
    // Even when the text is full, the terminator stays at data()[size()].
    EXPECT_EQ(text.data()[text.size()], '\0');
    // Resizing to a smaller length cuts the text to its first two characters.
    text.resize(2);
    EXPECT_EQ(text.view(), "ab");
    // assign replaces the contents instead of appending to them.
    text.assign("xyz");
    EXPECT_EQ(text.view(), "xyz");
    text.clear();
    EXPECT_EQ(text.view(), "");
}

// make forwards its extra arguments to the constructor and builds the object in memory from the
// hooks; destroy runs the destructor and returns that memory.
TEST(Make, ConstructsOnTheHooksAndDestroyGivesTheBlockBack) {
    struct Counted {
        explicit Counted(int &count) : count_(count) { ++count_; }
        ~Counted() { --count_; }
        int &count_;
    };
    CountingHooks counter;
    AllocatorHooks hooks = counter.hooks();
    int count = 0;
    // count is passed by reference, so the constructor's increment shows in this scope.
    Counted *object = make<Counted>(hooks, count);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(count, 1);
    destroy(hooks, object);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(counter.live.empty());
    // destroy must accept a null pointer without crashing.
    destroy<Counted>(hooks, nullptr);

    counter.fail_at = counter.requests + 1;
    // When the allocation is refused, make returns null and the constructor never runs, so count
    // stays 0.
    EXPECT_EQ(make<Counted>(hooks, count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(CharClass, AgreesWithTheAsciiTablesOnEveryByte) {
    // Each of the 256 byte values is checked against <cctype> masked to the ASCII half, so every
    // byte from 128 up must fall outside every class.
    for (int c = 0; c < 256; ++c) {
        const bool ascii = c < 128;
        const auto byte = static_cast<unsigned char>(c);
        // The streamed value names the failing byte in the test output.
        EXPECT_EQ(chars::is_blank(byte), c == ' ' || c == '\t') << c;
        EXPECT_EQ(chars::is_line_end(byte), c == '\n' || c == '\r') << c;
        EXPECT_EQ(chars::is_white(byte), c == ' ' || c == '\t' || c == '\n' || c == '\r') << c;
        EXPECT_EQ(chars::is_digit(byte), ascii && std::isdigit(c) != 0) << c;
        EXPECT_EQ(chars::is_upper(byte), ascii && std::isupper(c) != 0) << c;
        EXPECT_EQ(chars::is_lower(byte), ascii && std::islower(c) != 0) << c;
        EXPECT_EQ(chars::is_letter(byte), ascii && std::isalpha(c) != 0) << c;
        EXPECT_EQ(chars::is_alnum(byte), ascii && std::isalnum(c) != 0) << c;
    }
    // A byte of a UTF-8 sequence held in a (signed) char is none of them.
    const char lead = static_cast<char>(0xC3);
    // Where char is signed, lead holds a negative value, and the char overloads must still take it
    // as the byte 0xC3 and answer false.
    EXPECT_FALSE(chars::is_letter(lead));
    EXPECT_FALSE(chars::is_blank(lead));
}

}  // namespace
}  // namespace tavlo

// Every length across the sizes copy_bytes moves in one piece or two, at
// every alignment: exactly the bytes asked for arrive, and nothing beside
// them is written.
TEST(CopyBytes, CopiesExactlyTheBytesAskedForAtEveryLengthAndPlace) {
    std::string source(64, '\0');
    // Source bytes cycle through 50 different letters, so a byte taken from the wrong offset
    // differs from the expected one.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('A' + i % 50);
    // Lengths 0 through 40 at offsets 0 through 7 give 328 cases, with source and target using the
    // same offset.
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t place = 0; place < 8; ++place) {
            // The target is filled with dots, so any write outside the asked-for range shows up as
            // a changed dot.
            std::string target(64, '.');
            tavlo::copy_bytes(target.data() + place, source.data() + place, length);
            std::string expected(64, '.');
            // With length 0 the replace changes nothing, so an empty copy must leave all 64 dots.
            expected.replace(place, length, source, place, length);
            ASSERT_EQ(target, expected) << "length " << length << " at " << place;
        }
    }
}

// The runs of visible and of printable ASCII end at the first byte outside
// them, whichever bytes follow it, and a byte from 0x80 up is seen, at every
// length and place: the text is
// copied to a block of exactly its length, so a read past its end shows in
// a sanitizer build.
TEST(CharClass, AsciiRunsEndAtTheFirstByteOutsideThemAndReadNoFurther) {
    // Bytes on both sides of the limits the reference runs use, 0x20, 0x21 and 0x7F, plus bytes
    // from 0x80 up for has_high_byte.
    const unsigned char odd[] = {0x00, 0x09, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xC3, 0xFF};
    for (std::size_t length = 0; length <= 26; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (const unsigned char first : odd) {
                for (const unsigned char second : {static_cast<unsigned char>('x'), static_cast<unsigned char>(0x01),
                                                   static_cast<unsigned char>(0xFF)}) {
                    // The text is all 'm' except first at position at and, when there is room,
                    // second just after it; at == length gives a text with no odd byte.
                    std::string text(length, 'm');
                    if (at < length) text[at] = static_cast<char>(first);
                    if (at + 1 < length) text[at + 1] = static_cast<char>(second);
                    // The block is exactly length bytes with no terminator, so any read past its
                    // end leaves the allocation.
                    const auto block = std::make_unique<char[]>(length);
                    std::copy(text.begin(), text.end(), block.get());
                    // Counts leading bytes from low up to but not including 0x7F. For mmm, a space
                    // and x (first = 0x20 at 3), the visible run with low 0x21 is 3 and the
                    // printable run with low 0x20 is 5.
                    const auto by_bytes = [&text](unsigned char low) {
                        std::size_t n = 0;
                        while (n < text.size() && static_cast<unsigned char>(text[n]) >= low &&
                               static_cast<unsigned char>(text[n]) < 0x7F) {
                            ++n;
                        }
                        return n;
                    };
                    ASSERT_EQ(tavlo::chars::visible_ascii_run(block.get(), length), by_bytes(0x21))
                        << "length " << length << ", " << int(first) << " at " << at;
                    ASSERT_EQ(tavlo::chars::printable_ascii_run(block.get(), length), by_bytes(0x20))
                        << "length " << length << ", " << int(first) << " at " << at;
                    // has_high_byte must find a byte of 0x80 or more wherever it sits, even after
                    // a byte that ends both runs.
                    const bool high = std::any_of(text.begin(), text.end(),
                                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
                    ASSERT_EQ(tavlo::chars::has_high_byte(block.get(), length), high)
                        << "length " << length << ", " << int(first) << " at " << at;
                }
            }
        }
    }
}
