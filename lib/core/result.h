// The result of an internal operation.
//
// A failure is recorded once, where it happens: the emitter keeps its status
// and last-error text (record_failure, record_out_of_memory). Everything
// above only learns that the operation failed, stops at once and passes the
// failure up; nothing is rolled back. The library's entry points turn the
// recorded status into the Status they return.
#pragma once

#include <cstdint>

namespace tavlo {

enum class [[nodiscard]] Result : int8_t { ok = 0, failed = 1 };

[[nodiscard]] constexpr bool failed(Result result) { return result == Result::failed; }
[[nodiscard]] constexpr Result result_of(bool success) {
    return success ? Result::ok : Result::failed;
}
// Failed when either failed: a piece assembled by several appends is
// checked once, after all of them.
[[nodiscard]] constexpr Result operator|(Result a, Result b) {
    return result_of(!failed(a) && !failed(b));
}
constexpr void operator|=(Result &a, Result b) { a = a | b; }

}  // namespace tavlo

// Evaluates an operation and returns its failure from the calling function.
#define TAVLO_TRY(operation)                                                   \
    do {                                                                       \
        if (::tavlo::failed(operation)) [[unlikely]] return ::tavlo::Result::failed; \
    } while (0)
