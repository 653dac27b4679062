#include "terminal/link_definitions.h"

#include <cstdint>
#include <cstring>

#include "core/char_class.h"

namespace tavlo {
namespace {

constexpr std::size_t kFirstSlots = 16;

// A label's blanks may span its lines.
bool is_label_blank(char c) { return chars::is_blank(c) || c == '\n'; }

char lower(char c) { return chars::is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Calls `out` with each byte of the label's normal form: ASCII lower case,
// each run of blanks one space, none at either end.
template <typename Out>
void normalise(std::string_view label, Out &&out) {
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
    uint32_t hash = 2166136261u;  // FNV-1a
    normalise(label, [&hash](char c) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    });
    return hash;
}

uint32_t read_u32(const char *at) {
    uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

uint32_t LinkDefinitions::slot(std::size_t index) const {
    return read_u32(slots_.data + index * sizeof(uint32_t));
}

void LinkDefinitions::set_slot(std::size_t index, uint32_t value) {
    std::memcpy(slots_.data + index * sizeof(uint32_t), &value, sizeof value);
}

bool LinkDefinitions::label_at_equals(uint32_t entry, std::string_view label) const {
    const char *at = entries_.data + entry;
    const std::string_view stored(at + 2 * sizeof(uint32_t), read_u32(at));
    std::size_t i = 0;
    bool equal = true;
    normalise(label, [&](char c) {
        equal = equal && i < stored.size() && stored[i] == c;
        ++i;
    });
    return equal && i == stored.size();
}

bool LinkDefinitions::grow(AllocatorHooks &hooks) {
    const std::size_t old_count = slot_count();
    const std::size_t new_count = old_count == 0 ? kFirstSlots : old_count * 2;
    ByteBuffer old = slots_;
    slots_ = ByteBuffer{};
    const std::size_t bytes = new_count * sizeof(uint32_t);
    if (!buffer_reserve(slots_, hooks, bytes, bytes)) {
        slots_ = old;
        return false;
    }
    std::memset(slots_.data, 0, bytes);
    slots_.length = bytes;
    for (std::size_t i = 0; i < old_count; ++i) {
        const uint32_t value = read_u32(old.data + i * sizeof(uint32_t));
        if (value == 0) continue;
        const char *at = entries_.data + (value - 1);
        const std::string_view label(at + 2 * sizeof(uint32_t), read_u32(at));
        std::size_t index = hash_of(label) & (new_count - 1);
        while (slot(index) != 0) index = (index + 1) & (new_count - 1);
        set_slot(index, value);
    }
    buffer_release(old, hooks);
    return true;
}

bool LinkDefinitions::define(AllocatorHooks &hooks, std::string_view label, std::string_view destination) {
    std::size_t normal_length = 0;
    normalise(label, [&normal_length](char) { ++normal_length; });
    if (normal_length == 0 || label.size() > kMaxLabel || find(label)) return true;
    const std::size_t entry_size = 2 * sizeof(uint32_t) + normal_length + destination.size();
    if (entries_.length + entry_size > kMaxStored) return true;
    if ((count_ + 1) * 2 > slot_count() && !grow(hooks)) return false;

    const std::size_t offset = entries_.length;
    if (!buffer_reserve(entries_, hooks, offset + entry_size + 1, 256)) return false;
    char *at = entries_.data + offset;
    const uint32_t lengths[] = {static_cast<uint32_t>(normal_length), static_cast<uint32_t>(destination.size())};
    std::memcpy(at, lengths, sizeof lengths);
    char *out = at + sizeof lengths;
    normalise(label, [&out](char c) { *out++ = c; });
    if (!destination.empty()) std::memcpy(out, destination.data(), destination.size());
    entries_.length = offset + entry_size;
    entries_.data[entries_.length] = '\0';

    std::size_t index = hash_of(label) & (slot_count() - 1);
    while (slot(index) != 0) index = (index + 1) & (slot_count() - 1);
    set_slot(index, static_cast<uint32_t>(offset + 1));
    ++count_;
    return true;
}

std::optional<std::string_view> LinkDefinitions::find(std::string_view label) const {
    if (count_ == 0) return std::nullopt;
    const std::size_t mask = slot_count() - 1;
    for (std::size_t index = hash_of(label) & mask;; index = (index + 1) & mask) {
        const uint32_t value = slot(index);
        if (value == 0) return std::nullopt;
        if (label_at_equals(value - 1, label)) {
            const char *at = entries_.data + (value - 1);
            return std::string_view(at + 2 * sizeof(uint32_t) + read_u32(at), read_u32(at + sizeof(uint32_t)));
        }
    }
}

void LinkDefinitions::clear() {
    entries_.length = 0;
    if (slots_.data != nullptr) std::memset(slots_.data, 0, slots_.length);
    count_ = 0;
}

void LinkDefinitions::release(AllocatorHooks &hooks) {
    buffer_release(entries_, hooks);
    buffer_release(slots_, hooks);
    entries_ = ByteBuffer{};
    slots_ = ByteBuffer{};
    count_ = 0;
}

}  // namespace tavlo
