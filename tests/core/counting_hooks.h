// An AllocatorHooks implementation for tests: counts every block, checks the
// size passed back on release and can refuse the k-th allocation.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tavlo.h"

// Its address becomes the hooks' user pointer, so it must outlive any renderer given hooks(); live
// maps each outstanding block to the size it was obtained with.
struct CountingHooks {
    std::map<void *, std::size_t> live;
    std::size_t allocations = 0;     // successful allocate calls
    std::size_t reallocations = 0;   // reallocate calls
    std::size_t releases = 0;
    std::size_t bytes_obtained = 0;
    std::size_t bytes_returned = 0;
    // For example, fail_at = 3 makes the third request counted by refuse() return nullptr.
    std::size_t fail_at = 0;         // refuse the fail_at-th request (1-based); 0: never
    std::size_t requests = 0;        // allocate and reallocate requests
    std::vector<std::size_t> allocation_sizes;
    std::vector<std::size_t> release_sizes;
    bool with_reallocate = false;

    AllocatorHooks hooks() {
        AllocatorHooks h{};
        h.user = this;
        h.allocate = &CountingHooks::allocate;
        h.release = &CountingHooks::release;
        // Without with_reallocate, h{} leaves reallocate null, so the library gets hooks with no
        // reallocate.
        if (with_reallocate) h.reallocate = &CountingHooks::reallocate;
        return h;
    }

    // The request is counted before the comparison, so fail_at is 1-based and 0 never matches,
    // since requests is at least 1 after the increment.
    bool refuse() { return ++requests == fail_at; }

    static void *allocate(void *user, std::size_t size) {
        auto *self = static_cast<CountingHooks *>(user);
        if (self->refuse()) return nullptr;
        void *block = std::malloc(size);
        self->live[block] = size;
        ++self->allocations;
        self->bytes_obtained += size;
        self->allocation_sizes.push_back(size);
        return block;
    }

    static void *reallocate(void *user, void *block, std::size_t old_size, std::size_t new_size) {
        auto *self = static_cast<CountingHooks *>(user);
        // Counted even when refused, unlike allocations, which counts only successes.
        ++self->reallocations;
        if (self->refuse()) return nullptr;
        // A null block makes this a fresh allocation through realloc: no lookup is made and
        // nothing is added to bytes_returned.
        if (block) {
            auto it = self->live.find(block);
            EXPECT_NE(it, self->live.end()) << "reallocate of an unknown block";
            if (it != self->live.end()) {
                EXPECT_EQ(it->second, old_size) << "reallocate with a wrong old size";
                self->live.erase(it);
            }
            self->bytes_returned += old_size;
        }
        void *fresh = std::realloc(block, new_size);
        self->live[fresh] = new_size;
        self->bytes_obtained += new_size;
        return fresh;
    }

    static void release(void *user, void *block, std::size_t size) {
        auto *self = static_cast<CountingHooks *>(user);
        // An unknown block or a wrong size fails the test, but the block is still counted and
        // freed.
        auto it = self->live.find(block);
        EXPECT_NE(it, self->live.end()) << "release of an unknown block";
        if (it != self->live.end()) {
            EXPECT_EQ(it->second, size) << "release with a wrong size";
            self->live.erase(it);
        }
        ++self->releases;
        self->bytes_returned += size;
        self->release_sizes.push_back(size);
        std::free(block);
    }

    // Sums only blocks still outstanding, so the result is 0 once every block has come back.
    std::size_t live_bytes() const {
        std::size_t total = 0;
        for (auto &[block, size] : live) total += size;
        return total;
    }
};

// A sink that records everything written to it, and can be told to fail.
struct RecordingSink {
    std::string bytes;
    std::vector<std::size_t> writes;  // length of every write call
    // Returned from every write call, so a nonzero value makes each write report failure while its
    // bytes are still recorded.
    int result = 0;

    Sink sink() { return Sink{this, &RecordingSink::write}; }

    static int write(void *user, const void *data, std::size_t length) {
        auto *self = static_cast<RecordingSink *>(user);
        self->writes.push_back(length);
        // Skips the append for length zero, so data may be null then; the length is still logged
        // in writes.
        if (length) self->bytes.append(static_cast<const char *>(data), length);
        return self->result;
    }
};
