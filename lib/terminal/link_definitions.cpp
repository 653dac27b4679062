/*
 * Keeps a document's link reference definitions as packed entries in one byte buffer, with an
 * open-addressing hash table of entry offsets over it. define normalises the label, appends the
 * entry and enters its offset by linear probing. find hashes and normalises the asked label the
 * same way and probes until it hits a matching entry or a free slot. The table is grown before
 * each insert that would fill more than half of it, so a probe always reaches a free slot. clear
 * keeps both allocations; release gives them back.
 */
#include "terminal/link_definitions.h"

#include <cstdint>
#include <cstring>

#include "core/char_class.h"

namespace tavlo {
namespace {

// First table size; later sizes double, so the size stays a power of two and `& mask` can stand
// for a modulo.
constexpr std::size_t kFirstSlots = 16;

// A label's blanks may span its lines.
bool is_label_blank(char c) { return chars::is_blank(c) || c == '\n'; }

// Only ASCII letters change, so bytes of multi-byte UTF-8 characters pass through unchanged.
char lower(char c) { return chars::is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Calls `out` with each byte of the label's normal form: ASCII lower case,
// each run of blanks one space, none at either end.
template <typename Out>
void normalise(std::string_view label, Out &&out) {
    // `blank` only becomes true after a non-blank byte, and the space it owes is written only
    // before a later non-blank byte. So "  Foo \n Bar " yields "foo bar": leading and trailing
    // blanks vanish.
    bool blank = false;
    bool started = false;
    for (const char c : label) {
        if (is_label_blank(c)) {
            blank = started;
            continue;
        }
        if (blank) out(' ');
        blank = false;
        started = true;
        out(lower(c));
    }
}

uint32_t hash_of(std::string_view label) {
    // Hashing the normal form makes labels that differ only in case or blanks land on the same
    // probe start.
    uint32_t hash = 2166136261u;  // FNV-1a
    normalise(label, [&hash](char c) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    });
    return hash;
}

// Entries sit at arbitrary byte offsets, so the length words are copied out rather than read
// through a cast pointer.
uint32_t read_u32(const char *at) {
    uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

// Compares the normal form of `label` with the stored label byte by byte, without building it. `i`
// keeps counting after a mismatch, so a candidate longer than the stored label fails the final
// length check.
bool LinkDefinitions::label_at_equals(uint32_t entry, std::string_view label) const {
    const char *at = entries_.data() + entry;
    const std::string_view stored(at + 2 * sizeof(uint32_t), read_u32(at));
    std::size_t i = 0;
    bool equal = true;
    normalise(label, [&](char c) {
        equal = equal && i < stored.size() && stored[i] == c;
        ++i;
    });
    return equal && i == stored.size();
}

// Enters the entry at `value` - 1 in the first free slot from its label's
// hash on.
void LinkDefinitions::place(PoolArray<uint32_t> &slots, uint32_t value) const {
    // Slot values are offsets plus one, because 0 marks a free slot.
    const char *at = entries_.data() + (value - 1);
    const std::string_view label(at + 2 * sizeof(uint32_t), read_u32(at));
    const std::size_t mask = slots.size() - 1;
    std::size_t index = hash_of(label) & mask;
    while (slots[index] != 0) index = (index + 1) & mask;
    slots[index] = value;
}

Result LinkDefinitions::grow() {
    // The table grows from 16 to 32 when a 9th entry comes, since (8 + 1) * 2 = 18 > 16.
    const std::size_t new_count = slots_.empty() ? kFirstSlots : slots_.size() * 2;
    PoolArray<uint32_t> grown(*entries_.hooks());
    TAVLO_TRY(grown.reserve(new_count, new_count));
    grown.resize_within(new_count);
    // Zero marks every slot of the new table free before the old values are entered again.
    std::memset(grown.data(), 0, new_count * sizeof(uint32_t));
    for (const uint32_t value : slots_) {
        // Each entry is re-placed, because its index depends on the mask, which changed.
        if (value != 0) place(grown, value);
    }
    slots_ = std::move(grown);
    return Result::ok;
}

Result LinkDefinitions::define(std::string_view label, std::string_view destination) {
    std::size_t normal_length = 0;
    normalise(label, [&normal_length](char) { ++normal_length; });
    // A repeated label returns ok without storing anything, so the first definition wins. The
    // length limit applies to the raw label, not to its normal form.
    if (normal_length == 0 || label.size() > kMaxLabel || find(label)) return Result::ok;
    const std::size_t entry_size = 2 * sizeof(uint32_t) + normal_length + destination.size();
    if (entries_.size() + entry_size > kMaxStored) return Result::ok;
    // The table grows before the entry is written, so a failed grow leaves `entries_` unchanged.
    if ((count_ + 1) * 2 > slots_.size()) TAVLO_TRY(grow());

    const std::size_t offset = entries_.size();
    TAVLO_TRY(entries_.reserve(offset + entry_size + 1, 256));
    char *at = entries_.data() + offset;
    const uint32_t lengths[] = {static_cast<uint32_t>(normal_length), static_cast<uint32_t>(destination.size())};
    std::memcpy(at, lengths, sizeof lengths);
    char *out = at + sizeof lengths;
    normalise(label, [&out](char c) { *out++ = c; });
    if (!destination.empty()) std::memcpy(out, destination.data(), destination.size());
    // The new size is set only after the whole entry is written.
    entries_.resize_within(offset + entry_size);
    place(slots_, static_cast<uint32_t>(offset + 1));
    ++count_;
    return Result::ok;
}

std::optional<std::string_view> LinkDefinitions::find(std::string_view label) const {
    if (count_ == 0) return std::nullopt;
    const std::size_t mask = slots_.size() - 1;
    // This loop ends because at least half the slots are always free.
    for (std::size_t index = hash_of(label) & mask;; index = (index + 1) & mask) {
        const uint32_t value = slots_[index];
        if (value == 0) return std::nullopt;
        if (label_at_equals(value - 1, label)) {
            const char *at = entries_.data() + (value - 1);
            // The destination follows the stored label; its start is found from the label length
            // and its size from the second length word.
            return std::string_view(at + 2 * sizeof(uint32_t) + read_u32(at), read_u32(at + sizeof(uint32_t)));
        }
    }
}

void LinkDefinitions::clear() {
    entries_.clear();
    // Zeroing the slots keeps their capacity but forgets every entry; count_ = 0 then makes find
    // return at once.
    if (!slots_.empty()) std::memset(slots_.data(), 0, slots_.size() * sizeof(uint32_t));
    count_ = 0;
}

void LinkDefinitions::release() {
    entries_.release();
    slots_.release();
    count_ = 0;
}

}  // namespace tavlo
