// The signals that end a run early (SIGINT, SIGTERM, SIGHUP) and the
// standard descriptors a run relies on.
//
// The handler only notes the signal. It is installed without SA_RESTART, so
// a read, a pause or a blocked write that the signal interrupts returns; the
// tool's reads and pauses then give up with EINTR, the render ends as after
// a failed read (the renderer closes the hyperlink and style it left open
// on the output, and the decided output is written out), and main() dies of
// the same signal with its default action, so the caller sees the usual
// status 128+n.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace tavlo::cli {

// Installs the handler for each of the signals that is not ignored.
void catch_stop_signals();

// The signal caught since catch_stop_signals, or 0.
int stop_signal();

// read(2), retried when a signal interrupts it, except a stop signal: then
// (and when one was caught before) -1 with errno EINTR.
ssize_t read_unless_stopped(int fd, void *buffer, std::size_t capacity);

// With a caught signal: restores its default action and raises it again
// (the process ends); without one, returns.
void die_of_stop_signal();

// Opens /dev/null onto each of descriptors 0, 1 and 2 that is closed, so no
// file the run opens takes the place of a standard stream.
void open_missing_standard_descriptors();

}  // namespace tavlo::cli
