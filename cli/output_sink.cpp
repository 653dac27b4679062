/*
 * Implements the slow path of OutputSink::write, where a piece that does not fit goes out after a
 * flush. A piece as large as the buffer goes straight to the descriptor. The first failed write is
 * kept in error_, and every later write or flush then fails without touching the descriptor.
 */
#include "output_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "stop_signals.h"

namespace tavlo::cli {

int write_all(int fd, const char *bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t wrote = ::write(fd, bytes, length);
        if (wrote < 0) {
            // A write blocked by a reader that does not read gives up
            // when a stop signal interrupts it.
            if (errno == EINTR && stop_signal() == 0) continue;
            return errno != 0 ? errno : EIO;
        }
        // A write that accepts nothing would loop forever, so it ends as EIO.
        if (wrote == 0) return EIO;
        bytes += wrote;
        length -= static_cast<std::size_t>(wrote);
    }
    return 0;
}

OutputSink::OutputSink(std::FILE *stream)
    : fd_(stream != nullptr ? fileno(stream) : -1), buffer_(new char[kCapacity]) {
    // A stream without a descriptor records EBADF, so every write fails.
    if (fd_ < 0) error_ = EBADF;
}

int OutputSink::write_through(const char *bytes, std::size_t length) {
    if (error_ == 0) error_ = write_all(fd_, bytes, length);
    return error_ == 0 ? 0 : -1;
}

int OutputSink::flush() {
    const std::size_t length = used_;
    // used_ is cleared before writing, so the bytes of a failed flush are dropped and not retried.
    used_ = 0;
    if (length == 0) return error_ == 0 ? 0 : -1;
    return write_through(buffer_.get(), length);
}

int OutputSink::write_past_buffer(const char *bytes, std::size_t length) {
    if (error_ != 0) return -1;
    if (length == 0) return 0;
    // With 60 KiB used, an 8 KiB piece does not fit in the 4 KiB left. The buffer is flushed and
    // the piece is copied into it.
    if (length > kCapacity - used_ && flush() != 0) return -1;
    if (length >= kCapacity) return write_through(bytes, length);
    std::memcpy(buffer_.get() + used_, bytes, length);
    used_ += length;
    return 0;
}

int output_sink_write(void *user, const void *bytes, std::size_t length) {
    return static_cast<OutputSink *>(user)->write(static_cast<const char *>(bytes), length);
}

}  // namespace tavlo::cli
