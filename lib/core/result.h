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
// The result of an operation that still answers 0 or -1, and the 0 or -1
// of a result, for callbacks whose interface answers so.
[[nodiscard]] constexpr Result checked(int rc) { return result_of(rc == 0); }
[[nodiscard]] constexpr int status_code(Result result) { return failed(result) ? -1 : 0; }

}  // namespace tavlo

// Evaluates an operation and returns its failure from the calling function.
#define TAVLO_TRY(operation)                                                   \
    do {                                                                       \
        if (::tavlo::failed(operation)) [[unlikely]] return ::tavlo::Result::failed; \
    } while (0)
