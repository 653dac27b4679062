// The link reference definitions of a document ("[id]: destination"), for
// the reference links that follow them: labels match without regard to
// ASCII case and runs of blanks, and the first definition of a label wins.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/allocator.h"
#include "core/byte_buffer.h"

namespace tavlo {

class LinkDefinitions {
public:
    // Past these, further definitions are shown but not kept: a document
    // cannot make the table grow without bound.
    static constexpr std::size_t kMaxLabel = 999;
    static constexpr std::size_t kMaxStored = std::size_t{1} << 20;  // bytes of labels and destinations

    // Keeps the definition unless its label is defined already, empty, too
    // long, or the table is full. False only when memory ran out.
    [[nodiscard]] bool define(AllocatorHooks &hooks, std::string_view label, std::string_view destination);
    std::optional<std::string_view> find(std::string_view label) const;
    void clear();
    void release(AllocatorHooks &hooks);

private:
    // An entry in `entries_`: label length (u32), destination length (u32),
    // the normalised label, the destination. `slots_` holds u32 entry
    // offsets plus one (0: free), a power of two of them.
    std::size_t slot_count() const { return slots_.length / sizeof(uint32_t); }
    uint32_t slot(std::size_t index) const;
    void set_slot(std::size_t index, uint32_t value);
    bool label_at_equals(uint32_t entry, std::string_view label) const;
    [[nodiscard]] bool grow(AllocatorHooks &hooks);

    ByteBuffer entries_{};
    ByteBuffer slots_{};
    std::size_t count_ = 0;
};

}  // namespace tavlo
