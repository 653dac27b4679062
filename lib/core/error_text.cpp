// Status texts and the last-error text of library objects.
#include "core/error_text.h"

#include <cstring>

#include "tavlo.h"

extern "C" const char *status_name(Status status) {
    switch (status) {
    case STATUS_OK: return "ok";
    case STATUS_INVALID_ARGUMENT: return "invalid argument";
    case STATUS_OUT_OF_MEMORY: return "out of memory";
    case STATUS_IO_ERROR: return "io error";
    case STATUS_PARSE_ERROR: return "parse error";
    default: return "unknown status";
    }
}

namespace tavlo {

void set_error_text(char *buffer, const char *message) {
    if (!buffer) return;
    if (!message) {
        buffer[0] = '\0';
        return;
    }
    std::size_t length = 0;
    while (length < kErrorTextSize - 1 && message[length] != '\0') ++length;
    // The message may be the buffer itself (or overlap it).
    std::memmove(buffer, message, length);
    buffer[length] = '\0';
}

}  // namespace tavlo
