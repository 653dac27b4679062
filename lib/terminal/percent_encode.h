// Percent-encoding of hyperlink targets: every byte outside printable ASCII
// (0x21..0x7E) becomes "%XX" (upper-case hex), so a target holds no byte
// that could end or leave the sequence around it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/result.h"

namespace tavlo {

// Passes the encoded target on to `out` (const char *bytes, std::size_t
// length) -> Result, stopping at the first failure; printable stretches go
// unchanged and without copying.
template <typename Out>
Result percent_encode(const char *bytes, std::size_t length, Out &&out) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::size_t clean = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (b >= 0x21 && b <= 0x7E) continue;
        if (i > clean) {
            TAVLO_TRY(out(bytes + clean, i - clean));
        }
        const char escaped[3] = {'%', kHex[b >> 4], kHex[b & 0xF]};
        TAVLO_TRY(out(escaped, sizeof escaped));
        clean = i + 1;
    }
    return length > clean ? out(bytes + clean, length - clean) : Result::ok;
}

}  // namespace tavlo
