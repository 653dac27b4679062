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

// Whether item a goes before item b in the order by value: a better value
// first (greater when descending, smaller when ascending), then the earlier
// place in the body. Values are finite and never negative zero, so equal
// values compare equal.
template <bool kAscending>
bool goes_before(const ChartItem &a, const ChartItem &b) {
    if (a.value != b.value) return kAscending ? a.value < b.value : a.value > b.value;
    return a.sort_index < b.sort_index;
}

// Sorts by goes_before<kAscending>. A body often comes in order already, or
// in the reverse order of its values: those take one pass, the second a
// reversal that leaves each run of equal values in body order.
template <bool kAscending>
void sort_by_value(std::span<ChartItem> items) {
    const auto better = [](double a, double b) { return kAscending ? a < b : a > b; };
    std::size_t i = 1;
    while (i < items.size() && !better(items[i].value, items[i - 1].value)) ++i;
    if (i == items.size()) return;
    if (i == 1 || items[i - 1].value == items[0].value) {
        while (i < items.size() && !better(items[i - 1].value, items[i].value)) ++i;
        if (i == items.size()) {
            std::reverse(items.begin(), items.end());
            for (std::size_t first = 0; first < items.size();) {
                std::size_t last = first + 1;
                while (last < items.size() && items[last].value == items[first].value) ++last;
                std::reverse(items.begin() + first, items.begin() + last);
                first = last;
            }
            return;
        }
    }
    std::sort(items.begin(), items.end(), [](const ChartItem &a, const ChartItem &b) { return goes_before<kAscending>(a, b); });
}

// The length of the run of equal values that starts at `first`.
std::size_t group_length(std::span<const ChartItem> items, std::size_t first) {
    std::size_t last = first + 1;
    while (last < items.size() && items[last].value == items[first].value) ++last;
    return last - first;
}

// Working memory of one sort, from the emitter's pool: the PositionSet of
// the items and, for the largest group of equal values, its counts, its
// slot tree and a copy of its items.
class SortWork {
public:
    explicit SortWork(Emitter &emitter)
        : emitter_(emitter), counts_(emitter.pool_view), bits_(emitter.pool_view), group_(emitter.pool_view) {}

    // Room for n items with groups of up to `largest` equal values.
    bool reserve(std::size_t n, std::size_t largest) {
        const std::size_t words = PositionSet::words_for(n);
        const std::size_t counts = kArrays * (largest + 1) + words + 1;
        if (failed(counts_.reserve(counts, counts)) || failed(bits_.reserve(words, words)) ||
            failed(group_.reserve(largest, largest))) {
            (void)record_out_of_memory(emitter_);
            return false;
        }
        largest_ = largest;
        return true;
    }
    uint32_t *array(std::size_t which) { return counts_.data() + which * (largest_ + 1); }
    PositionSet position_set(std::size_t n) { return {bits_.data(), array(kArrays), n}; }
    ChartItem *group() { return group_.data(); }
    static constexpr std::size_t kArrays = 3;

private:
    Emitter &emitter_;
    std::size_t largest_ = 0;
    PoolArray<uint32_t> counts_;  // kArrays arrays of largest + 1 counts, then a PositionSet's word counts
    PoolArray<uint64_t> bits_;    // a PositionSet's bits
    PoolArray<ChartItem> group_;
};

// Places one group of two or more equal values, `members`, which stand in
// body order; the `first` items placed before the group are counted in
// `beating`. The work is O(m log n) for a group of m: `counts`, `placed`
// and the slot tree in `slot_counts` use their first m (m + 1) entries, and
// `copy` its first m.
void order_group(std::span<ChartItem> members, std::size_t first, const PositionSet &beating,
                 uint32_t *counts, uint32_t *placed, uint32_t *slot_counts, ChartItem *copy) {
    const std::size_t m = members.size();
    // c_q: the beating items before member q (no member is counted) less
    // those before member q - 1; after the last member, all of them less
    // those before it. c_1 mod 1 is always 0.
    counts[0] = 0;
    uint32_t before_member = beating.before(members[1].sort_index);
    for (std::size_t q = 2; q <= m; ++q) {
        const uint32_t end = q < m ? beating.before(members[q].sort_index) : static_cast<uint32_t>(first);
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
        placed[slot] = static_cast<uint32_t>(q - 1);
        start = q > 1 ? target % (q - 1) : 0;
    }
    std::copy(members.begin(), members.end(), copy);
    for (std::size_t slot = 0; slot < m; ++slot) members[slot] = copy[placed[slot]];
}

}  // namespace

Result sort_items(Emitter &emitter, std::span<ChartItem> items, int32_t descriptor) {
    const bool ascending = (descriptor & CHART_SORT_ASCENDING) != 0;
    if (!ascending && (descriptor & CHART_SORT_DESCENDING) == 0) return Result::ok;
    const std::size_t n = items.size();
    if (n < 2) return Result::ok;
    if (n >= UINT32_MAX) return record_out_of_memory(emitter);
    for (std::size_t i = 0; i < n; ++i) items[i].sort_index = static_cast<uint32_t>(i);
    if (ascending) {
        sort_by_value<true>(items);
    } else {
        sort_by_value<false>(items);
    }
    std::size_t largest = 1;
    for (std::size_t first = 0; first < n;) {
        const std::size_t length = group_length(items, first);
        largest = std::max(largest, length);
        first += length;
    }
    if (largest == 1) return Result::ok;  // no ties: the order by value is the loop's

    SortWork work(emitter);
    if (!work.reserve(n, largest)) return Result::failed;
    uint32_t *slot_counts = work.array(0);
    uint32_t *counts = work.array(1);
    uint32_t *placed = work.array(2);
    PositionSet beating = work.position_set(n);
    beating.clear();
    for (std::size_t first = 0; first < n;) {
        const std::size_t length = group_length(items, first);
        if (length > 1) {
            order_group(items.subspan(first, length), first, beating, counts, placed, slot_counts, work.group());
        }
        for (std::size_t i = first; i < first + length; ++i) beating.insert(items[i].sort_index);
        first += length;
    }
    return Result::ok;
}

}  // namespace tavlo
