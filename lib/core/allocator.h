// Allocator hooks and the block pool.
//
// Every byte the library uses comes through an AllocatorHooks record; a
// renderer routes its internal allocations through its BlockPool, whose
// hooks view (pool_hooks) is a drop-in AllocatorHooks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavlo.h"

namespace tavlo {

// Fills missing hooks: default allocate/release; the default reallocate only
// when allocate and release are both the defaults, otherwise it stays empty
// and is emulated.
void fill_hooks(AllocatorHooks &hooks);

// The platform defaults (malloc, realloc, free).
AllocatorHooks default_hooks();

// The stricter rule applied when a renderer is created: as fill_hooks, and a
// default reallocate given together with a custom allocate or release is
// dropped, so custom memory never reaches the platform realloc.
void fill_renderer_hooks(AllocatorHooks &hooks);

// Helpers over a hooks record (each fills missing hooks first).
void *mem_allocate(AllocatorHooks &hooks, std::size_t size);        // 0 is treated as 1
void *mem_reallocate(AllocatorHooks &hooks, void *block, std::size_t old_size,
                     std::size_t new_size);                         // emulated without a hook
void mem_release(AllocatorHooks &hooks, void *block, std::size_t size);  // nullptr ignored

constexpr std::size_t kPoolHeaderSize = 16;
constexpr std::size_t kDefaultPoolMaxCached = 262144;
constexpr std::size_t kDefaultPoolMaxBlock = 8192;

// Cache of released blocks in front of the caller's hooks: first fit, no
// splitting or merging, blocks never shrink.
struct BlockPool {
    AllocatorHooks hooks;         // supplies fresh memory, takes memory back
    std::size_t max_cached;       // 0 means kDefaultPoolMaxCached
    std::size_t max_block;        // 0 means kDefaultPoolMaxBlock
    void *free_list;              // header of the most recently cached block
    std::size_t cached;           // sum of the capacities on the free list
};

void *pool_allocate(BlockPool &pool, std::size_t size);
void *pool_reallocate(BlockPool &pool, void *block, std::size_t new_size);
void pool_release(BlockPool &pool, void *block);
void pool_drain(BlockPool &pool);
// Capacity recorded in a pool block's header.
std::size_t pool_block_capacity(const void *block);

// An AllocatorHooks view of the pool (user = &pool).
AllocatorHooks pool_hooks(BlockPool &pool);

}  // namespace tavlo
