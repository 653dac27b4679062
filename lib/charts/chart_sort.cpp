// Ordering of chart items by value.
//
// The order is that of the pairwise exchange loop: for each position i in
// turn, every later item j whose value beats the one at i (greater when
// descending, smaller when ascending) is swapped into i. The loop is
// quadratic; the order it leaves is computed here in O(n log n).
//
// Values come out grouped, best first. Within a group of equal values the
// loop's order follows from two facts:
// - Items that do not beat a value never change how the items of that value
//   move relative to each other, and the items that beat it act as if they
//   were all equal: they never pass each other, the first of them in body
//   order is the next to reach the front.
// - While the items that beat the group are taken to the front one by one,
//   each time the front item of the group (if it comes before the next
//   beating item) is swapped into that item's place. In the group's own
//   order this moves its first item behind the group members that stand
//   before that beating item in the body: a left rotation by one of the
//   prefix of length q, where q counts the members before it.
// So with counts c_q = beating items between member q-1 and member q (c_m:
// after the last), the group's order is: for q = 1..m append member q-1 and
// rotate the first q left by c_q mod q. Undone from the last step backwards
// the rotations become removals from a circle of final slots, which an order
// statistic tree over the slots answers in O(log m) each.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "charts/chart_data.h"
#include "core/owned_buffer.h"
#include "tavlo.h"

namespace tavlo {
namespace {

// Counts over positions 0..n-1 with prefix sums and rank search.
class CountTree {
public:
    CountTree(uint32_t *tree, std::size_t n) : tree_(tree), n_(n) {}

    void clear() { std::fill(tree_, tree_ + n_ + 1, 0u); }
    // Every position counted once.
    void fill_ones() {
        for (std::size_t i = 1; i <= n_; ++i) tree_[i] = static_cast<uint32_t>(i & (~i + 1));
    }
    void add(std::size_t position, int delta) {
        for (std::size_t i = position + 1; i <= n_; i += i & (~i + 1)) {
            tree_[i] = static_cast<uint32_t>(static_cast<int64_t>(tree_[i]) + delta);
        }
    }
    // Sum over positions [0, end).
    uint32_t before(std::size_t end) const {
        uint32_t sum = 0;
        for (std::size_t i = end; i > 0; i -= i & (~i + 1)) sum += tree_[i];
        return sum;
    }
    // The position holding the counted item of rank `rank` (0-based).
    std::size_t find(uint32_t rank) const {
        std::size_t at = 0;
        std::size_t step = 1;
        while (step * 2 <= n_) step *= 2;
        for (; step > 0; step /= 2) {
            if (at + step <= n_ && tree_[at + step] <= rank) {
                at += step;
                rank -= tree_[at];
            }
        }
        return at;
    }

private:
    uint32_t *tree_;
    std::size_t n_;
};

// A set of positions 0..n-1 filled one position at a time, counting the
// members before a position: a bit per position and, over the words of
// bits, counts in a CountTree. The tree is 64 times smaller than one over
// the positions and its walks are six steps shorter.
class PositionSet {
public:
    PositionSet(uint64_t *bits, uint32_t *word_counts, std::size_t n)
        : bits_(bits), words_(word_counts, words_for(n)), word_count_(words_for(n)) {}

    static std::size_t words_for(std::size_t n) { return n / 64 + 1; }

    void clear() {
        std::fill(bits_, bits_ + word_count_, uint64_t{0});
        words_.clear();
    }
    void insert(std::size_t position) {
        bits_[position / 64] |= uint64_t{1} << (position % 64);
        words_.add(position / 64, 1);
    }
    // Members at positions [0, end).
    uint32_t before(std::size_t end) const {
        const std::size_t word = end / 64;
        const uint64_t below = (uint64_t{1} << (end % 64)) - 1;
        return words_.before(word) + static_cast<uint32_t>(std::popcount(bits_[word] & below));
    }

private:
    uint64_t *bits_;
    CountTree words_;
    std::size_t word_count_;
};

// An item's place in the order by value: a key that compares as the value
// does (or the reverse, for descending), then its position in the body.
struct SortKey {
    uint64_t key;
    uint32_t index;
    bool operator<(const SortKey &other) const {
        return key != other.key ? key < other.key : index < other.index;
    }
};

// The bits of a finite value that is not negative order as the value does,
// and equal values have equal bits (a zero is never negative here).
uint64_t value_key(double value, bool ascending) {
    const auto bits = std::bit_cast<uint64_t>(value);
    return ascending ? bits : ~bits;
}

// Working memory of one sort, from the emitter's pool.
class SortWork {
public:
    explicit SortWork(Emitter &emitter)
        : emitter_(emitter), keys_(emitter.pool_view), counts_(emitter.pool_view), bits_(emitter.pool_view) {}

    // Room for n keys, the arrays of n + 1 counts and a PositionSet of n,
    // each taken at once.
    bool reserve(std::size_t n) {
        const std::size_t counts = kArrays * (n + 1) + PositionSet::words_for(n) + 1;
        const std::size_t words = PositionSet::words_for(n);
        if (failed(keys_.reserve(n, n)) || failed(counts_.reserve(counts, counts)) ||
            failed(bits_.reserve(words, words))) {
            (void)record_out_of_memory(emitter_);
            return false;
        }
        return true;
    }
    SortKey *keys() { return keys_.data(); }
    uint32_t *array(std::size_t which, std::size_t n) { return counts_.data() + which * (n + 1); }
    PositionSet position_set(std::size_t n) { return {bits_.data(), array(kArrays, n), n}; }
    static constexpr std::size_t kArrays = 4;

private:
    Emitter &emitter_;
    PoolArray<SortKey> keys_;
    PoolArray<uint32_t> counts_;  // kArrays arrays of n + 1 counts, then a PositionSet's word counts
    PoolArray<uint64_t> bits_;    // a PositionSet's bits
};

// Places one group of two or more equal values, order[first, last), whose
// members stand in body order; the `first` items placed before the group
// are counted in `beating`. The work is O(m log n) for a group of m:
// `counts`, `placed` and the slot tree in `slot_counts` use their first m
// (m + 1) entries only.
void order_group(uint32_t *order, std::size_t first, std::size_t last, const PositionSet &beating,
                 uint32_t *counts, uint32_t *placed, uint32_t *slot_counts) {
    const std::size_t m = last - first;
    const uint32_t *members = order + first;
    // c_q: the beating items before member q (no member is counted) less
    // those before member q - 1; after the last member, all of them less
    // those before it. c_1 mod 1 is always 0.
    counts[0] = 0;
    uint32_t before_member = beating.before(members[1]);
    for (std::size_t q = 2; q <= m; ++q) {
        const uint32_t end = q < m ? beating.before(members[q]) : static_cast<uint32_t>(first);
        counts[q - 1] = static_cast<uint32_t>((end - before_member) % q);
        before_member = end;
    }
    CountTree slots(slot_counts, m);
    slots.fill_ones();
    std::size_t start = 0;
    for (std::size_t q = m; q >= 1; --q) {
        const std::size_t target = (start + (q - 1 - counts[q - 1])) % q;
        const std::size_t slot = slots.find(static_cast<uint32_t>(target));
        slots.add(slot, -1);
        placed[slot] = members[q - 1];
        start = q > 1 ? target % (q - 1) : 0;
    }
    std::copy(placed, placed + m, order + first);
}

// Moves every item to its place: order[i] is the body position of the item
// that goes to i. Each cycle of the permutation is walked once; a walked
// place is marked by order[i] = i.
void permute(std::span<ChartItem> items, uint32_t *order) {
    for (std::size_t start = 0; start < items.size(); ++start) {
        if (order[start] == start) continue;
        const ChartItem first = items[start];
        std::size_t at = start;
        while (order[at] != start) {
            const std::size_t from = order[at];
            items[at] = items[from];
            order[at] = static_cast<uint32_t>(at);
            at = from;
        }
        items[at] = first;
        order[at] = static_cast<uint32_t>(at);
    }
}

}  // namespace

Result sort_items(Emitter &emitter, std::span<ChartItem> items, int32_t descriptor) {
    const bool ascending = (descriptor & CHART_SORT_ASCENDING) != 0;
    if (!ascending && (descriptor & CHART_SORT_DESCENDING) == 0) return Result::ok;
    const std::size_t n = items.size();
    if (n < 2) return Result::ok;
    if (n >= UINT32_MAX) return record_out_of_memory(emitter);
    SortWork work(emitter);
    if (!work.reserve(n)) return Result::failed;
    SortKey *keys = work.keys();
    uint32_t *order = work.array(0, n);
    uint32_t *slot_counts = work.array(1, n);
    uint32_t *counts = work.array(2, n);
    uint32_t *placed = work.array(3, n);
    PositionSet beating = work.position_set(n);

    for (std::size_t i = 0; i < n; ++i) {
        keys[i] = SortKey{value_key(items[i].value, ascending), static_cast<uint32_t>(i)};
    }
    std::sort(keys, keys + n);
    for (std::size_t i = 0; i < n; ++i) order[i] = keys[i].index;
    beating.clear();
    for (std::size_t first = 0; first < n;) {
        std::size_t last = first + 1;
        while (last < n && keys[last].key == keys[first].key) ++last;
        if (last - first > 1) order_group(order, first, last, beating, counts, placed, slot_counts);
        for (std::size_t i = first; i < last; ++i) beating.insert(order[i]);
        first = last;
    }
    permute(items, order);
    return Result::ok;
}

}  // namespace tavlo
