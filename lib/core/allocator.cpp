// Allocator hooks with their defaults and the block pool.
#include "core/allocator.h"

#include <cstdlib>
#include <cstring>

#include "core/error_text.h"

namespace tavlo {
namespace {

// All three defaults ignore the user pointer and the size arguments and map directly onto malloc,
// realloc and free.
void *default_allocate(void *, std::size_t size) { return std::malloc(size); }

void *default_reallocate(void *, void *block, std::size_t, std::size_t new_size) {
    return std::realloc(block, new_size);
}

void default_release(void *, void *block, std::size_t) { std::free(block); }

// The header in front of every pool block.
struct PoolHeader {
    // Links cached blocks into the pool's free list; it is set to nullptr whenever a block is
    // handed out, so it only matters while the block sits on the list.
    PoolHeader *next;
    // Payload bytes the block can hold, not counting the header; it is set on every fresh
    // allocation and regrowth, and reuse never lowers it.
    std::size_t capacity;
};
// Every payload starts exactly kPoolHeaderSize bytes after the raw allocation, so the header must
// fit in that prefix.
static_assert(sizeof(PoolHeader) <= kPoolHeaderSize);

// Steps back from a payload to its header; it only makes sense for pointers that pool_obtain or
// pool_regrow returned.
PoolHeader *header_of(void *block) {
    return reinterpret_cast<PoolHeader *>(static_cast<char *>(block) - kPoolHeaderSize);
}

const PoolHeader *header_of(const void *block) {
    return reinterpret_cast<const PoolHeader *>(static_cast<const char *>(block) -
                                                kPoolHeaderSize);
}

void *payload_of(PoolHeader *header) {
    return reinterpret_cast<char *>(header) + kPoolHeaderSize;
}

// A zero limit in the pool record selects the library default.
std::size_t effective_max_cached(const BlockPool &pool) {
    return pool.max_cached ? pool.max_cached : kDefaultPoolMaxCached;
}

std::size_t effective_max_block(const BlockPool &pool) {
    return pool.max_block ? pool.max_block : kDefaultPoolMaxBlock;
}

void *view_allocate(void *user, std::size_t size) {
    return pool_allocate(*static_cast<BlockPool *>(user), size);
}

// The old size from the hooks interface is dropped because the block's header already records its
// capacity.
void *view_reallocate(void *user, void *block, std::size_t, std::size_t new_size) {
    return pool_reallocate(*static_cast<BlockPool *>(user), block, new_size);
}

void view_release(void *user, void *block, std::size_t) {
    pool_release(*static_cast<BlockPool *>(user), block);
}

}  // namespace

AllocatorHooks default_hooks() {
    return AllocatorHooks{nullptr, default_allocate, default_reallocate, default_release};
}

void fill_hooks(AllocatorHooks &hooks) {
    if (!hooks.allocate) hooks.allocate = default_allocate;
    if (!hooks.release) hooks.release = default_release;
    // A default reallocate is filled in only when both allocate and release are the defaults, so
    // the platform realloc never receives memory from a custom allocator; otherwise mem_reallocate
    // emulates it.
    if (!hooks.reallocate && hooks.allocate == default_allocate &&
        hooks.release == default_release) {
        hooks.reallocate = default_reallocate;
    }
}

void fill_renderer_hooks(AllocatorHooks &hooks) {
    fill_hooks(hooks);
    // Catches a default reallocate that the caller supplied explicitly alongside a custom allocate
    // or release, and clears it so the emulation is used.
    if (hooks.reallocate == default_reallocate &&
        (hooks.allocate != default_allocate || hooks.release != default_release)) {
        hooks.reallocate = nullptr;
    }
}

void *mem_allocate(AllocatorHooks &hooks, std::size_t size) {
    fill_hooks(hooks);
    return hooks.allocate(hooks.user, size ? size : 1);
}

void *mem_reallocate(AllocatorHooks &hooks, void *block, std::size_t old_size,
                     std::size_t new_size) {
    fill_hooks(hooks);
    if (new_size == 0) new_size = 1;
    // Without a reallocate hook this allocates, copies min(old, new) bytes and releases the old
    // block. For example, a 10-byte block shrunk to 4 copies 4 bytes. If allocation fails, the old
    // block is left untouched.
    if (hooks.reallocate) return hooks.reallocate(hooks.user, block, old_size, new_size);
    void *fresh = hooks.allocate(hooks.user, new_size);
    if (fresh && block && old_size) {
        std::memcpy(fresh, block, old_size < new_size ? old_size : new_size);
        hooks.release(hooks.user, block, old_size);
    }
    return fresh;
}

void mem_release(AllocatorHooks &hooks, void *block, std::size_t size) {
    if (!block) return;
    fill_hooks(hooks);
    hooks.release(hooks.user, block, size);
}

// ---- Block pool -------------------------------------------------------------

namespace {

// First fit from the free list, else fresh memory from the hooks.
void *pool_obtain(BlockPool &pool, std::size_t size) {
    // link points at the pointer that refers to the current node, so unlinking works the same way
    // for the head and for inner nodes.
    PoolHeader **link = reinterpret_cast<PoolHeader **>(&pool.free_list);
    for (PoolHeader *header = *link; header; link = &header->next, header = *link) {
        if (header->capacity >= size) {
            *link = header->next;
            header->next = nullptr;
            // A reused block may be larger than requested; it keeps its full capacity, and that
            // full capacity leaves the cached total.
            pool.cached -= header->capacity;
            return payload_of(header);
        }
    }
    // Guards size + kPoolHeaderSize against wrapping around.
    if (size > SIZE_MAX - kPoolHeaderSize) return nullptr;
    void *raw = mem_allocate(pool.hooks, size + kPoolHeaderSize);
    if (!raw) return nullptr;
    PoolHeader *header = static_cast<PoolHeader *>(raw);
    header->next = nullptr;
    header->capacity = size;
    return payload_of(header);
}

// A block no cache holds, grown through the hooks (emulated where they have
// no reallocate): nothing cached can be large enough for it.
void *pool_regrow(BlockPool &pool, void *block, std::size_t size) {
    if (size > SIZE_MAX - kPoolHeaderSize) return nullptr;
    PoolHeader *header = header_of(block);
    // Old and new sizes include the header, and the header may move, so its address is taken again
    // from raw.
    void *raw = mem_reallocate(pool.hooks, header, header->capacity + kPoolHeaderSize, size + kPoolHeaderSize);
    if (!raw) return nullptr;
    header = static_cast<PoolHeader *>(raw);
    header->capacity = size;
    return payload_of(header);
}

}  // namespace

void *pool_allocate(BlockPool &pool, std::size_t size) {
    return pool_obtain(pool, size ? size : 1);
}

void *pool_reallocate(BlockPool &pool, void *block, std::size_t new_size) {
    if (!block) return pool_allocate(pool, new_size);
    std::size_t size = new_size ? new_size : 1;
    std::size_t capacity = header_of(block)->capacity;
    // Blocks never shrink, so any request that fits returns the same pointer.
    if (capacity >= size) return block;
    // A block too large for the cache grows through the hooks themselves,
    // which may extend it where it stands instead of copying it.
    if (capacity > effective_max_block(pool)) return pool_regrow(pool, block, size);
    // A cacheable block is replaced by a fresh one, which may come from the free list. All
    // capacity bytes fit because size exceeds capacity, and the old block goes back to the pool,
    // where it may be cached.
    void *fresh = pool_obtain(pool, size);
    if (!fresh) return nullptr;
    std::memcpy(fresh, block, capacity);
    pool_release(pool, block);
    return fresh;
}

void pool_release(BlockPool &pool, void *block) {
    if (!block) return;
    PoolHeader *header = header_of(block);
    std::size_t capacity = header->capacity;
    std::size_t max_cached = effective_max_cached(pool);
    // The subtraction avoids overflow. For example, with the default limit of 262144, 260000
    // already cached and a 4096-byte block, only 2144 bytes are left, so the block returns to the
    // hooks.
    if (capacity <= effective_max_block(pool) && pool.cached <= max_cached &&
        capacity <= max_cached - pool.cached) {
        // Pushed at the head, so the most recently released block is tried first.
        header->next = static_cast<PoolHeader *>(pool.free_list);
        pool.free_list = header;
        pool.cached += capacity;
        return;
    }
    mem_release(pool.hooks, header, capacity + kPoolHeaderSize);
}

void pool_drain(BlockPool &pool) {
    // Only cached blocks are freed; blocks still in use are untouched and can be released later.
    PoolHeader *header = static_cast<PoolHeader *>(pool.free_list);
    while (header) {
        PoolHeader *next = header->next;
        mem_release(pool.hooks, header, header->capacity + kPoolHeaderSize);
        header = next;
    }
    pool.free_list = nullptr;
    pool.cached = 0;
}

std::size_t pool_block_capacity(const void *block) {
    return block ? header_of(block)->capacity : 0;
}

// The pool must outlive every hooks record made here, since each one carries its address.
AllocatorHooks pool_hooks(BlockPool &pool) {
    return AllocatorHooks{&pool, view_allocate, view_reallocate, view_release};
}

}  // namespace tavlo
