// Which hyperlink targets may become anchors in a page.
#pragma once

#include <string_view>

namespace tavlo {

// A relative reference, a reference without a scheme, or an http, https or
// mailto URI, or one of another scheme followed by "://"; never javascript,
// data, vbscript or file, and nothing holding a control byte or a space.
bool link_accepted(std::string_view uri);
// The same check for a link destination before it is percent-encoded into
// a hyperlink (the encoding removes every control byte and space).
bool destination_accepted(std::string_view uri);

}  // namespace tavlo
