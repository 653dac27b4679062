// Renders Markdown documents with tables through the public interface.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "tavlo.h"

namespace table_test {

struct Settings {
    int width = 80;
    int margin_left = 0;
    int margin_right = 0;
    bool boring = true;
    bool osc8 = false;
    int wire = TABLE_WIRE_LINE;
    int buffer = TABLE_BUFFER_FULL;
    std::size_t read_size = 0;  // 0: reads of 4096 bytes
    std::size_t fixed_scratch = 0;  // a fixed emission buffer of this size (0: none)
    bool extended = false;  // the extended dialect (headers without a leading "|")
};

struct Output {
    Status status = STATUS_OK;
    std::string bytes;
    std::string error;
};

Output render(std::string_view markdown, const Settings &settings = {});

// The lines joined, each followed by "\n".
std::string lines(std::initializer_list<std::string_view> parts);

// Escape sequences shown as \e, for readable failure messages.
std::string visible(std::string_view bytes);

}  // namespace table_test
