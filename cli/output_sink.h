// The Sink over the output file. Pieces are gathered in a buffer and written
// to the descriptor when the buffer fills, when the input is about to wait
// (see InputSource) and when the run ends, so the descriptor holds what a
// direct writer would have written at every moment the tool waits.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tavlo.h"

namespace tavlo::cli {

// Writes every byte to `fd`, retrying interrupted and partial writes (but
// not a write a stop signal interrupts, stop_signals.h).
// 0, or the error number of the failure (EIO for a write that accepts
// nothing).
int write_all(int fd, const char *bytes, std::size_t length);

class OutputSink {
public:
    static constexpr std::size_t kCapacity = 64 * 1024;

    explicit OutputSink(std::FILE *stream);
    OutputSink(const OutputSink &) = delete;
    OutputSink &operator=(const OutputSink &) = delete;

    // Takes one piece. 0, or -1 once any write to the descriptor failed.
    // A piece that fits in the buffer is copied there; that is nearly every
    // piece, so the check stays inline (an empty piece, whose length wraps
    // below, takes the other path).
    int write(const char *bytes, std::size_t length) {
        if (length - 1 < kCapacity - used_ && length < kCapacity && error_ == 0) {
            std::memcpy(buffer_.get() + used_, bytes, length);
            used_ += length;
            return 0;
        }
        return write_past_buffer(bytes, length);
    }
    // Writes out the gathered bytes. 0, or -1 once any write failed.
    int flush();
    bool has_pending() const { return used_ > 0; }
    // The error number of the first failed write, 0 while none failed.
    int error() const { return error_; }

private:
    int write_through(const char *bytes, std::size_t length);
    // write for a piece that does not fit in what is left of the buffer.
    int write_past_buffer(const char *bytes, std::size_t length);

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

// The Sink write function; `user` is an OutputSink.
int output_sink_write(void *user, const void *bytes, std::size_t length);

inline Sink make_sink(OutputSink &output) { return Sink{&output, output_sink_write}; }

}  // namespace tavlo::cli
