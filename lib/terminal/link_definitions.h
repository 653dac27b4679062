// The link reference definitions of a document ("[id]: destination"), for
// the reference links that follow them: labels match without regard to
// ASCII case and runs of blanks, and the first definition of a label wins.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/allocator.h"
#include "core/owned_buffer.h"

namespace tavlo {

class LinkDefinitions {
public:
    explicit LinkDefinitions(AllocatorHooks &hooks) : entries_(hooks), slots_(hooks) {}

    // Past these, further definitions are shown but not kept: a document
    // cannot make the table grow without bound.
    static constexpr std::size_t kMaxLabel = 999;
    static constexpr std::size_t kMaxStored = std::size_t{1} << 20;  // bytes of labels and destinations

    // Keeps the definition unless its label is defined already, empty, too
    // long, or the table is full. False only when memory ran out.
    [[nodiscard]] Result define(std::string_view label, std::string_view destination);
    std::optional<std::string_view> find(std::string_view label) const;
    void clear();
    // Gives the memory back (it is given back when the table ends, too).
    void release();

private:
    // An entry in `entries_`: label length (u32), destination length (u32),
    // the normalised label, the destination. `slots_` holds entry offsets
    // plus one (0: free), a power of two of them.
    bool label_at_equals(uint32_t entry, std::string_view label) const;
    void place(PoolArray<uint32_t> &slots, uint32_t value) const;
    [[nodiscard]] Result grow();

    OwnedBuffer entries_;
    PoolArray<uint32_t> slots_;
    std::size_t count_ = 0;
};

}  // namespace tavlo
