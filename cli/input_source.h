// The Source over the input file: bounded reads, pauses between them, and an
// optional replay of bytes consumed before rendering started.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>

#include "output_sink.h"
#include "tavlo.h"

namespace tavlo::cli {

// Sleeps for `duration`; 0 on success, else an error number.
using SleepFunction = int (*)(void *user, const timespec &duration);

// nanosleep, resumed with the remaining time when a signal interrupts it;
// a stop signal (stop_signals.h) ends it with EINTR.
int sleep_for(void *user, const timespec &duration);

// The delay in seconds as a nanosleep duration: the fraction is rounded to
// the nearest nanosecond, carrying into the seconds when it reaches one.
timespec delay_to_timespec(double seconds);

struct InputSource {
    std::FILE *stream = nullptr;
    // Bytes to deliver before the stream is read (none: a plain source).
    const char *prefix = nullptr;
    std::size_t prefix_length = 0;
    std::size_t prefix_position = 0;
    std::size_t chunk = 0;      // bytes per read; 0 means unbounded
    double delay = 0.0;         // seconds before every read but the first
    std::size_t reads = 0;      // successful non-empty reads so far
    int error = 0;              // error number of the last failed read; 0: none
    SleepFunction sleep = sleep_for;
    void *sleep_user = nullptr;
    // Written out before every pause and every read that may block, so
    // that all decided output is visible while the tool waits. A failed
    // write stays recorded in the sink and fails its next write.
    OutputSink *output = nullptr;
    // Whether a read of the stream may wait for input (a pipe or a terminal
    // may, a regular file never does); found at the first read.
    enum class Waits { unknown, never, maybe } waits = Waits::unknown;
};

// The Source read function; `user` is an InputSource.
std::size_t input_source_read(void *user, void *buffer, std::size_t capacity, int *error);

inline Source make_source(InputSource &input) { return Source{&input, input_source_read}; }

}  // namespace tavlo::cli
