// Last-error text shared by every library object.
#pragma once

#include <cstddef>

namespace tavlo {

constexpr std::size_t kErrorTextSize = 256;  // 255 characters and the terminator

// Copies at most 255 bytes of message and terminates; nullptr clears.
// A missing buffer does nothing.
void set_error_text(char *buffer, const char *message);

}  // namespace tavlo
