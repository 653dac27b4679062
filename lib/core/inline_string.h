// A short text kept inside its owner: at most N - 1 bytes and a NUL after
// them, with its length, for the fixed-size texts (a list marker, a fence's
// info string) that a record carries without allocating.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace tavlo {

template <std::size_t N>
class InlineString {
    static_assert(N >= 2 && N <= 256, "the length is kept in one byte");

public:
    static constexpr std::size_t kCapacity = N - 1;

    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    bool full() const { return length_ == kCapacity; }
    const char *data() const { return bytes_; }
    char *data() { return bytes_; }
    std::string_view view() const { return {bytes_, length_}; }
    char operator[](std::size_t index) const { return bytes_[index]; }
    char &operator[](std::size_t index) { return bytes_[index]; }

    void clear() { resize(0); }
    // Keeps the first `length` bytes (at most kCapacity); bytes beyond the
    // old end are the ones written there through data().
    void resize(std::size_t length) {
        length_ = static_cast<unsigned char>(length < kCapacity ? length : kCapacity);
        bytes_[length_] = '\0';
    }
    // Appends what fits; false when some of `text` did not.
    bool append(std::string_view text) {
        const std::size_t room = kCapacity - length_;
        const std::size_t taken = text.size() < room ? text.size() : room;
        if (taken > 0) std::memcpy(bytes_ + length_, text.data(), taken);
        resize(length_ + taken);
        return taken == text.size();
    }
    bool push_back(char byte) { return append(std::string_view(&byte, 1)); }
    void assign(std::string_view text) {
        clear();
        (void)append(text);
    }

private:
    char bytes_[N] = {};
    unsigned char length_ = 0;
};

}  // namespace tavlo
