#include "output_sink.h"

#include <unistd.h>

#include <cerrno>

namespace tavlo::cli {

namespace {

int write_all(int fd, const char *cursor, std::size_t length) {
    if (length == 0) {
        ssize_t wrote;
        do {
            wrote = ::write(fd, cursor, 0);
        } while (wrote < 0 && errno == EINTR);
        return wrote < 0 ? errno : 0;
    }
    while (length > 0) {
        const ssize_t wrote = ::write(fd, cursor, length);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (wrote == 0) return EIO;
        cursor += wrote;
        length -= static_cast<std::size_t>(wrote);
    }
    return 0;
}

}  // namespace

int output_sink_write(void *user, const void *bytes, std::size_t length) {
    auto *target = static_cast<OutputTarget *>(user);
    if (target == nullptr) return -1;
    const int fd = target->stream != nullptr ? fileno(target->stream) : -1;
    const int error = fd < 0 ? EBADF : write_all(fd, static_cast<const char *>(bytes), length);
    if (error == 0) return 0;
    target->error = error;
    return -1;
}

}  // namespace tavlo::cli
