/*
 * Implements the Source read callback over a FILE. Each read first pauses if a delay is set and an
 * earlier read returned bytes. It then serves any prefix bytes left, and only after that reads the
 * descriptor, at most chunk bytes at a time. The attached OutputSink is flushed before a pause,
 * and before a read that may block while output is pending. Errors go out through *error and are
 * also kept in InputSource::error.
 */
#include "input_source.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "stop_signals.h"

namespace tavlo::cli {

namespace {

constexpr long kNanosPerSecond = 1000000000L;

// A failure that left errno at 0 is still reported, as EIO.
int error_or_io(int error) { return error != 0 ? error : EIO; }

// True unless input is ready on `fd` at once (or its end or an error is).
// A regular file always has its bytes or its end ready, without a poll.
bool read_may_block(InputSource &input, int fd) {
    if (input.waits == InputSource::Waits::unknown) {
        struct stat status {};
        // A failed fstat counts as maybe, so poll decides.
        const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
        input.waits = regular ? InputSource::Waits::never : InputSource::Waits::maybe;
    }
    if (input.waits == InputSource::Waits::never) return false;
    pollfd ready{fd, POLLIN, 0};
    int found;
    do {
        // A zero timeout only checks readiness, and EINTR is retried. Any other poll error gives
        // found < 0, which counts as not blocking.
        found = ::poll(&ready, 1, 0);
    } while (found < 0 && errno == EINTR);
    return found == 0;
}

}  // namespace

int sleep_for(void *, const timespec &duration) {
    timespec remaining = duration;
    for (;;) {
        // The stop signal is checked before each sleep, so an interrupted sleep resumes only while
        // no stop is pending.
        if (stop_signal() != 0) return EINTR;
        if (nanosleep(&remaining, &remaining) == 0) return 0;
        if (errno != EINTR) return error_or_io(errno);
    }
}

timespec delay_to_timespec(double seconds) {
    timespec result{};
    if (!(seconds > 0.0)) return result;
    constexpr auto max_seconds = std::numeric_limits<time_t>::max();
    // Values too large for time_t are clamped to the largest duration instead of overflowing the
    // cast.
    if (seconds >= static_cast<double>(max_seconds)) {
        result.tv_sec = max_seconds;
        result.tv_nsec = kNanosPerSecond - 1;
        return result;
    }
    const double whole = std::trunc(seconds);
    result.tv_sec = static_cast<time_t>(whole);
    // 1.9999999999 gives 999999999.9 + 0.5, truncated to 1000000000. The carry below turns that
    // into 2 s and 0 ns.
    result.tv_nsec = static_cast<long>((seconds - whole) * 1e9 + 0.5);
    if (result.tv_nsec >= kNanosPerSecond) {
        result.tv_sec += 1;
        result.tv_nsec -= kNanosPerSecond;
    }
    return result;
}

namespace {

std::size_t read_step(InputSource &input, void *buffer, std::size_t capacity, int *error) {
    std::size_t bound = capacity;
    // A chunk of 0 leaves the caller's capacity as the only bound.
    if (input.chunk != 0 && input.chunk < bound) bound = input.chunk;

    // reads counts only non-empty reads, so there is no pause until some read has returned bytes.
    if (input.reads > 0 && input.delay > 0.0) {
        if (input.output != nullptr) input.output->flush();
        const SleepFunction sleep = input.sleep != nullptr ? input.sleep : sleep_for;
        const int failed = sleep(input.sleep_user, delay_to_timespec(input.delay));
        if (failed != 0) {
            *error = failed;
            return 0;
        }
    }

    if (input.prefix_position < input.prefix_length) {
        const std::size_t count = std::min(bound, input.prefix_length - input.prefix_position);
        std::memcpy(buffer, input.prefix + input.prefix_position, count);
        input.prefix_position += count;
        if (count > 0) ++input.reads;
        return count;
    }

    // errno is zeroed so that a missing stream reports EIO and not a stale error.
    errno = 0;
    const int fd = input.stream != nullptr ? fileno(input.stream) : -1;
    if (fd < 0) {
        *error = error_or_io(errno);
        return 0;
    }
    if (input.output != nullptr && input.output->has_pending() && read_may_block(input, fd)) {
        input.output->flush();
    }
    const ssize_t got = read_unless_stopped(fd, buffer, bound);
    if (got < 0) {
        *error = error_or_io(errno);
        return 0;
    }
    if (got > 0) ++input.reads;
    return static_cast<std::size_t>(got);
}

}  // namespace

std::size_t input_source_read(void *user, void *buffer, std::size_t capacity, int *error) {
    auto &input = *static_cast<InputSource *>(user);
    const std::size_t count = read_step(input, buffer, capacity, error);
    // *error is only written on failure, so the caller's initial 0 stays on success. A failure is
    // kept in input.error for failed_call_error.
    if (*error != 0) input.error = *error;
    return count;
}

}  // namespace tavlo::cli
