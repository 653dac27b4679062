// Growable memory that knows the hooks it came from and gives it back when
// dropped: OwnedBuffer for bytes, PoolArray for records of one trivially
// copyable type. Both are move-only.
//
// Growth asks the hooks for the capacity it needs, starting at `first` and
// doubling (the rules of buffer_reserve). A failed growth leaves the contents
// as they were and returns Result::failed; recording the failure is the
// owner's part, since only the owner knows where it is reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/allocator.h"
#include "core/byte_buffer.h"
#include "core/result.h"

namespace tavlo {

class OwnedBuffer {
public:
    OwnedBuffer() = default;
    explicit OwnedBuffer(AllocatorHooks &hooks) : hooks_(&hooks) {}
    OwnedBuffer(OwnedBuffer &&other) noexcept
        : hooks_(other.hooks_), bytes_(std::exchange(other.bytes_, ByteBuffer{})) {}
    OwnedBuffer &operator=(OwnedBuffer &&other) noexcept {
        if (this != &other) {
            release();
            hooks_ = other.hooks_;
            bytes_ = std::exchange(other.bytes_, ByteBuffer{});
        }
        return *this;
    }
    ~OwnedBuffer() { release(); }

    // The hooks later growth uses; memory already held goes back first.
    void use(AllocatorHooks &hooks) {
        release();
        hooks_ = &hooks;
    }

    // Room for `needed` bytes in all.
    Result reserve(std::size_t needed, std::size_t first) {
        return result_of(buffer_reserve(bytes_, *hooks_, needed, first));
    }
    // Appends bytes and keeps a NUL after them.
    Result append(const void *bytes, std::size_t length, std::size_t first) {
        return result_of(buffer_append(bytes_, *hooks_, bytes, length, first));
    }
    Result append(std::string_view text, std::size_t first) {
        return append(text.data(), text.size(), first);
    }

    // Keeps the first `length` bytes (no more than are held or reserved).
    void resize_within(std::size_t length) { bytes_.length = length; }
    void clear() { bytes_.length = 0; }
    void release() {
        if (hooks_ != nullptr) buffer_release(bytes_, *hooks_);
    }

    char *data() { return bytes_.data; }
    const char *data() const { return bytes_.data; }
    std::size_t size() const { return bytes_.length; }
    std::size_t capacity() const { return bytes_.capacity; }
    bool empty() const { return bytes_.length == 0; }
    std::string_view view() const { return {bytes_.data, bytes_.length}; }

    // The plain record, for code written against ByteBuffer and its hooks.
    ByteBuffer &raw() { return bytes_; }
    const ByteBuffer &raw() const { return bytes_; }
    AllocatorHooks *hooks() const { return hooks_; }

private:
    AllocatorHooks *hooks_ = nullptr;
    ByteBuffer bytes_{};
};

// Records of one trivially copyable type, back to back in an OwnedBuffer.
template <typename T>
class PoolArray {
    static_assert(std::is_trivially_copyable_v<T>, "records are copied as bytes");

public:
    PoolArray() = default;
    explicit PoolArray(AllocatorHooks &hooks) : bytes_(hooks) {}

    void use(AllocatorHooks &hooks) { bytes_.use(hooks); }

    // Room for `count` records in all; the first growth makes room for
    // `first_count`.
    Result reserve(std::size_t count, std::size_t first_count) {
        if (count > SIZE_MAX / sizeof(T)) return Result::failed;
        return bytes_.reserve(count * sizeof(T), first_count * sizeof(T));
    }
    Result push_back(const T &item, std::size_t first_count) {
        TAVLO_TRY(reserve(size() + 1, first_count));
        std::memcpy(bytes_.data() + bytes_.size(), &item, sizeof(T));
        bytes_.resize_within(bytes_.size() + sizeof(T));
        return Result::ok;
    }
    // Makes the array `count` records long within what reserve made room
    // for; records beyond the old end are left as the memory holds them.
    void resize_within(std::size_t count) { bytes_.resize_within(count * sizeof(T)); }
    void clear() { bytes_.clear(); }
    void release() { bytes_.release(); }

    T *data() { return reinterpret_cast<T *>(bytes_.data()); }
    const T *data() const { return reinterpret_cast<const T *>(bytes_.data()); }
    std::size_t size() const { return bytes_.size() / sizeof(T); }
    bool empty() const { return bytes_.empty(); }
    T &operator[](std::size_t index) { return data()[index]; }
    const T &operator[](std::size_t index) const { return data()[index]; }
    T &back() { return data()[size() - 1]; }
    std::span<T> span() { return {data(), size()}; }
    std::span<const T> span() const { return {data(), size()}; }
    T *begin() { return data(); }
    T *end() { return data() + size(); }
    const T *begin() const { return data(); }
    const T *end() const { return data() + size(); }

private:
    OwnedBuffer bytes_;
};

}  // namespace tavlo
