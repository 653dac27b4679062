#include "output_sink.h"

#include <unistd.h>

#include <cerrno>

namespace tavlo::cli {

int output_sink_write(void *user, const void *bytes, std::size_t length) {
    auto *stream = static_cast<std::FILE *>(user);
    const int fd = stream != nullptr ? fileno(stream) : -1;
    if (fd < 0) return -1;
    if (length == 0) {
        ssize_t wrote;
        do {
            wrote = ::write(fd, bytes, 0);
        } while (wrote < 0 && errno == EINTR);
        return wrote < 0 ? -1 : 0;
    }
    const auto *cursor = static_cast<const char *>(bytes);
    while (length > 0) {
        const ssize_t wrote = ::write(fd, cursor, length);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (wrote == 0) return -1;
        cursor += wrote;
        length -= static_cast<std::size_t>(wrote);
    }
    return 0;
}

}  // namespace tavlo::cli
