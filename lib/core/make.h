// Objects in memory from an AllocatorHooks record: make constructs one in a
// block of its own, destroy ends it and gives the block back.
#pragma once

#include <new>
#include <utility>

#include "core/allocator.h"

namespace tavlo {

// A T constructed from `args`; nullptr when no memory is to be had.
template <typename T, typename... Args>
[[nodiscard]] T *make(AllocatorHooks &hooks, Args &&...args) {
    void *block = mem_allocate(hooks, sizeof(T));
    if (block == nullptr) return nullptr;
    return new (block) T(std::forward<Args>(args)...);
}

// Ends an object that make gave; nullptr is ignored.
template <typename T>
void destroy(AllocatorHooks &hooks, T *object) {
    if (object == nullptr) return;
    object->~T();
    mem_release(hooks, object, sizeof(T));
}

}  // namespace tavlo
