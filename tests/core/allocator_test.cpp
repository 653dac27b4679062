/*
 * Tests the allocator hook helpers, the growing ByteBuffer and the BlockPool through
 * CountingHooks, which the tests use to count requests, record allocation and release sizes, track
 * live blocks and make a chosen request fail. fill_hooks and fill_renderer_hooks decide which
 * default hooks are filled in. The mem_ helpers wrap the hooks and emulate reallocate with
 * allocate, copy and release when none is given. ByteBuffer doubles its capacity from a minimum
 * and keeps a NUL after its content, and BlockPool puts a 16-byte header before each block and
 * caches released blocks in a most-recent-first list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/allocator.h"
#include "core/byte_buffer.h"
#include "counting_hooks.h"

using namespace tavlo;

namespace {
// A custom allocate that differs from the default one, so the fill rules see an allocator the
// caller supplied.
void *other_allocate(void *, std::size_t size) { return std::malloc(size); }
}  // namespace

// With nothing set, all three hooks are filled. With only allocate set, release is filled but
// reallocate stays null, so growth goes through the custom allocate instead of the platform's
// reallocate.
TEST(FillHooks, DefaultReallocateOnlyWithDefaultAllocateAndRelease) {
    AllocatorHooks empty{};
    fill_hooks(empty);
    EXPECT_NE(empty.allocate, nullptr);
    EXPECT_NE(empty.release, nullptr);
    EXPECT_NE(empty.reallocate, nullptr);

    AllocatorHooks custom{};
    custom.allocate = other_allocate;
    fill_hooks(custom);
    EXPECT_EQ(custom.allocate, other_allocate);
    EXPECT_NE(custom.release, nullptr);
    EXPECT_EQ(custom.reallocate, nullptr);
}

// fill_hooks keeps a reallocate it is given, even the platform's next to a custom allocate.
// fill_renderer_hooks drops it in that mix but keeps it when every hook is the default.
TEST(FillHooks, RendererRuleDropsPlatformReallocateBesideCustomAllocate) {
    AllocatorHooks mixed = default_hooks();
    mixed.allocate = other_allocate;
    AllocatorHooks plain = mixed;
    fill_hooks(plain);
    EXPECT_NE(plain.reallocate, nullptr);  // a reallocate given is kept by the plain rule
    fill_renderer_hooks(mixed);
    EXPECT_EQ(mixed.reallocate, nullptr);

    AllocatorHooks defaults = default_hooks();
    fill_renderer_hooks(defaults);
    EXPECT_NE(defaults.reallocate, nullptr);
}

// A request for 0 bytes is made as 1 byte, for both allocate and reallocate, as live[block] shows.
// Releasing null reaches no hook.
TEST(MemHelpers, ZeroSizesBecomeOneAndNullReleaseIsIgnored) {
    CountingHooks counter;
    counter.with_reallocate = true;
    AllocatorHooks hooks = counter.hooks();
    void *block = mem_allocate(hooks, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(counter.live[block], 1u);
    block = mem_reallocate(hooks, block, 1, 0);
    EXPECT_EQ(counter.live[block], 1u);
    mem_release(hooks, nullptr, 99);
    EXPECT_EQ(counter.releases, 0u);
    mem_release(hooks, block, 1);
    EXPECT_TRUE(counter.live.empty());
}

// The pieces "piece 0;" to "piece 39;" total 10*8 + 30*9 = 350 bytes, which is 351 with the NUL.
// Growing from the minimum 64 takes 128, 256 and 512. Each emulated step allocates, copies and
// releases, so the old sizes 64, 128 and 256 are released and 512 stays live until buffer_release.
TEST(MemHelpers, EmulatedReallocateGrowsThroughCustomHooksOnly) {
    CountingHooks counter;  // allocate and release, no reallocate
    AllocatorHooks hooks = counter.hooks();
    ByteBuffer buffer{};
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        std::string piece = "piece " + std::to_string(i) + ";";
        ASSERT_TRUE(buffer_append(buffer, hooks, piece.data(), piece.size(), 64));
        expected += piece;
    }
    EXPECT_EQ(std::string(buffer.data, buffer.length), expected);
    EXPECT_EQ(buffer.data[buffer.length], '\0');
    EXPECT_EQ(counter.reallocations, 0u);
    EXPECT_EQ(counter.allocation_sizes, (std::vector<std::size_t>{64, 128, 256, 512}));
    EXPECT_EQ(counter.release_sizes, (std::vector<std::size_t>{64, 128, 256}));
    buffer_release(buffer, hooks);
    EXPECT_TRUE(counter.live.empty());
    EXPECT_EQ(buffer.data, nullptr);
}

TEST(MemHelpers, FailedEmulatedReallocateLeavesTheOldBlock) {
    CountingHooks counter;
    AllocatorHooks hooks = counter.hooks();
    auto *block = static_cast<char *>(mem_allocate(hooks, 8));
    std::memcpy(block, "1234567", 8);
    counter.fail_at = counter.requests + 1;
    // With the next request failing, the emulated reallocate returns null and the old block stays
    // live with its bytes.
    EXPECT_EQ(mem_reallocate(hooks, block, 8, 64), nullptr);
    EXPECT_STREQ(block, "1234567");
    EXPECT_EQ(counter.live.size(), 1u);
    mem_release(hooks, block, 8);
}

TEST(ByteBuffer, GrowthFailureKeepsContent) {
    CountingHooks counter;
    AllocatorHooks hooks = counter.hooks();
    ByteBuffer buffer{};
    ASSERT_TRUE(buffer_append(buffer, hooks, "abc", 3, 4));
    counter.fail_at = counter.requests + 1;
    // Capacity 4 holds "abc" and its NUL. Five more bytes need growth, and when that fails both
    // the content and the capacity are unchanged. A null pointer with length 0 succeeds without
    // growth, while null with length 2 is refused.
    EXPECT_FALSE(buffer_append(buffer, hooks, "defgh", 5, 4));
    EXPECT_EQ(std::string(buffer.data, buffer.length), "abc");
    EXPECT_EQ(buffer.capacity, 4u);
    EXPECT_TRUE(buffer_append(buffer, hooks, nullptr, 0, 4));
    EXPECT_FALSE(buffer_append(buffer, hooks, nullptr, 2, 4));
    buffer_release(buffer, hooks);
    EXPECT_TRUE(counter.live.empty());
}

// Bytes that fit before the capacity (with the NUL after them) are copied in
// place; one more byte grows the buffer.
TEST(ByteBuffer, AppendsInPlaceUpToTheCapacityAndGrowsPastIt) {
    CountingHooks counter;
    AllocatorHooks hooks = counter.hooks();
    ByteBuffer buffer{};
    // "abc" then "defg" make 7 bytes plus the NUL, exactly the capacity 8. One more byte needs 9,
    // so the capacity doubles to 16.
    ASSERT_TRUE(buffer_append(buffer, hooks, "abc", 3, 8));
    ASSERT_TRUE(buffer_append(buffer, hooks, "defg", 4, 8));
    EXPECT_EQ(buffer.capacity, 8u);
    EXPECT_EQ(std::string(buffer.data, buffer.length), "abcdefg");
    EXPECT_EQ(buffer.data[buffer.length], '\0');
    ASSERT_TRUE(buffer_append(buffer, hooks, "h", 1, 8));
    EXPECT_EQ(buffer.capacity, 16u);
    EXPECT_EQ(std::string(buffer.data, buffer.length), "abcdefgh");
    EXPECT_EQ(buffer.data[buffer.length], '\0');
    // A reserve of 16 with capacity 16 makes no request, since allocation_sizes is still 8 and 16;
    // a reserve of 17 doubles to 32 and keeps the content.
    EXPECT_TRUE(buffer_reserve(buffer, hooks, 16, 8));
    EXPECT_EQ(counter.allocation_sizes, (std::vector<std::size_t>{8, 16}));
    EXPECT_TRUE(buffer_reserve(buffer, hooks, 17, 8));
    EXPECT_EQ(buffer.capacity, 32u);
    EXPECT_EQ(std::string(buffer.data, buffer.length), "abcdefgh");
    buffer_release(buffer, hooks);
    EXPECT_TRUE(counter.live.empty());
}

// ---- Block pool --------------------------------------------------------------

class BlockPoolTest : public ::testing::Test {
protected:
    // The counter is declared before the pool, so it outlives it. TearDown drains the pool before
    // the check, and every test must have released all of its blocks by then.
    CountingHooks counter;
    BlockPool pool{};

    void SetUp() override { pool.hooks = counter.hooks(); }
    void TearDown() override {
        pool_drain(pool);
        EXPECT_TRUE(counter.live.empty());
        EXPECT_EQ(pool.cached, 0u);
    }
};

TEST_F(BlockPoolTest, FreshBlocksCarryASixteenByteHeader) {
    // A block of 100 asks the hooks for 116, with the header in front. A request for 0 becomes
    // capacity 1, so after both releases the cached total is 100 + 1 = 101.
    void *block = pool_allocate(pool, 100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(counter.allocation_sizes, (std::vector<std::size_t>{116}));
    EXPECT_EQ(pool_block_capacity(block), 100u);
    void *tiny = pool_allocate(pool, 0);
    EXPECT_EQ(pool_block_capacity(tiny), 1u);
    pool_release(pool, block);
    pool_release(pool, tiny);
    EXPECT_EQ(pool.cached, 101u);
}

TEST_F(BlockPoolTest, FirstFitFromTheMostRecentlyReleased) {
    void *small = pool_allocate(pool, 100);
    void *large = pool_allocate(pool, 300);
    // Releases push to the front of the list. A request for 90 therefore takes the 300-byte block
    // released last, and reuse makes no new request, so only 2 allocations are counted until 500
    // fits nothing cached.
    pool_release(pool, small);
    pool_release(pool, large);  // the list is now large, small
    EXPECT_EQ(pool.cached, 400u);
    EXPECT_EQ(pool_allocate(pool, 90), large);  // first fit, not best fit
    EXPECT_EQ(pool_allocate(pool, 90), small);
    EXPECT_EQ(pool.cached, 0u);
    EXPECT_EQ(counter.allocations, 2u);
    void *third = pool_allocate(pool, 500);  // nothing cached fits
    EXPECT_EQ(counter.allocations, 3u);
    pool_release(pool, large);
    pool_release(pool, small);
    pool_release(pool, third);
}

TEST_F(BlockPoolTest, FullCacheAndLargeBlocksGoBackToTheHooks) {
    // The first 600 bytes are cached. The second release would bring the total to 1200, over 1000,
    // so that block goes to the hooks as 616 bytes with its header. 8193 is over the largest
    // cached size and is released as 8209, while 8192 is just within it and is cached, giving 600
    // + 8192.
    pool.max_cached = 1000;
    void *first = pool_allocate(pool, 600);
    void *second = pool_allocate(pool, 600);
    void *big = pool_allocate(pool, 8193);
    void *limit = pool_allocate(pool, 8192);
    pool_release(pool, first);
    EXPECT_EQ(pool.cached, 600u);
    EXPECT_TRUE(counter.release_sizes.empty());
    pool_release(pool, second);  // 1200 would exceed 1000
    EXPECT_EQ(counter.release_sizes, (std::vector<std::size_t>{616}));
    EXPECT_EQ(pool.cached, 600u);
    pool_release(pool, big);  // above max_block
    EXPECT_EQ(counter.release_sizes.back(), 8209u);
    pool.max_cached = 0;  // the default, 262144
    pool_release(pool, limit);
    EXPECT_EQ(pool.cached, 600u + 8192u);
}

TEST_F(BlockPoolTest, ReallocateNeverShrinksAndCopiesWhenGrowing) {
    auto *block = static_cast<char *>(pool_allocate(pool, 64));
    std::memcpy(block, "hello", 6);
    // Requests of 10 and 0 fit the 64-byte block, so it comes back unchanged. Growth to 200 takes
    // a new block, copies the bytes and caches the old 64.
    EXPECT_EQ(pool_reallocate(pool, block, 10), block);
    EXPECT_EQ(pool_reallocate(pool, block, 0), block);
    auto *grown = static_cast<char *>(pool_reallocate(pool, block, 200));
    ASSERT_NE(grown, block);
    EXPECT_STREQ(grown, "hello");
    EXPECT_EQ(pool_block_capacity(grown), 200u);
    EXPECT_EQ(pool.cached, 64u);  // the old block was cached
    void *fresh = pool_reallocate(pool, nullptr, 32);  // a missing block is allocate
    EXPECT_EQ(fresh, block);  // first fit reuses the cached block
    pool_release(pool, grown);
    pool_release(pool, fresh);
}

TEST_F(BlockPoolTest, ReallocateFailureKeepsTheBlock) {
    auto *block = static_cast<char *>(pool_allocate(pool, 16));
    std::memcpy(block, "kept", 5);
    counter.fail_at = counter.requests + 1;
    // The request for the new block fails, so null is returned, the old block keeps "kept" and
    // nothing is cached.
    EXPECT_EQ(pool_reallocate(pool, block, 4096), nullptr);
    EXPECT_STREQ(block, "kept");
    EXPECT_EQ(pool.cached, 0u);
    pool_release(pool, block);
}

// A block too large for the cache grows through the hooks: their reallocate
// where they have one (the platform's may extend it in place), else a fresh
// block and a copy; neither touches the cache.
TEST_F(BlockPoolTest, LargeBlocksGrowThroughTheHooks) {
    // 9000 bytes is over the largest cached size. The failed growth to 40000 leaves capacity
    // 20000, and the release is told 20000 + 16. reallocations is reset because the emulated round
    // expects none.
    for (const bool with_reallocate : {true, false}) {
        SCOPED_TRACE(with_reallocate ? "hooks reallocate" : "emulated");
        counter.with_reallocate = with_reallocate;
        pool.hooks = counter.hooks();
        auto *block = static_cast<char *>(pool_allocate(pool, 9000));
        std::memset(block, 'x', 9000);
        const std::size_t allocations = counter.allocations;
        auto *grown = static_cast<char *>(pool_reallocate(pool, block, 20000));
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(pool_block_capacity(grown), 20000u);
        EXPECT_EQ(std::string(grown, 9000), std::string(9000, 'x'));
        EXPECT_EQ(counter.reallocations, with_reallocate ? 1u : 0u);
        EXPECT_EQ(counter.allocations, allocations + (with_reallocate ? 0u : 1u));
        EXPECT_EQ(pool.cached, 0u);  // the old block was not cached
        counter.fail_at = counter.requests + 1;
        EXPECT_EQ(pool_reallocate(pool, grown, 40000), nullptr);  // refused: kept as it was
        EXPECT_EQ(pool_block_capacity(grown), 20000u);
        EXPECT_EQ(grown[8999], 'x');
        counter.fail_at = 0;
        pool_release(pool, grown);  // the hooks are told the grown size
        EXPECT_EQ(counter.release_sizes.back(), 20016u);
        counter.reallocations = 0;
    }
}

TEST_F(BlockPoolTest, OverflowingSizesAreRefusedWithoutCallingTheHooks) {
    // Adding the 16-byte header to these sizes would overflow size_t, so they are refused before
    // any hook request, and requests stays 0.
    EXPECT_EQ(pool_allocate(pool, SIZE_MAX - 8), nullptr);
    EXPECT_EQ(pool_allocate(pool, SIZE_MAX), nullptr);
    EXPECT_EQ(counter.requests, 0u);
}

TEST_F(BlockPoolTest, DrainReturnsEveryCachedBlockWithItsHeader) {
    void *a = pool_allocate(pool, 10);
    void *b = pool_allocate(pool, 20);
    pool_release(pool, a);
    pool_release(pool, b);
    // Each cached block is returned with its header, b (20 + 16 = 36) first because it was
    // released last, then a (10 + 16 = 26).
    pool_drain(pool);
    EXPECT_EQ(counter.release_sizes, (std::vector<std::size_t>{36, 26}));
    EXPECT_EQ(pool.free_list, nullptr);
}

TEST_F(BlockPoolTest, HooksViewRoutesThroughThePool) {
    // "abc" with a minimum of 4 takes a 4-byte pool block, which is 20 from the hooks. "def" needs
    // 7 bytes with the NUL, so it takes 8, which is 24. The old 4 is cached on growth and the 8 on
    // release, giving 12, and the hooks get nothing back until the drain.
    AllocatorHooks view = pool_hooks(pool);
    ByteBuffer buffer{};
    ASSERT_TRUE(buffer_append(buffer, view, "abc", 3, 4));
    ASSERT_TRUE(buffer_append(buffer, view, "def", 3, 4));
    EXPECT_STREQ(buffer.data, "abcdef");
    EXPECT_EQ(counter.allocation_sizes, (std::vector<std::size_t>{20, 24}));
    buffer_release(buffer, view);
    EXPECT_EQ(pool.cached, 12u);  // both blocks cached, nothing returned yet
    EXPECT_TRUE(counter.release_sizes.empty());
}
