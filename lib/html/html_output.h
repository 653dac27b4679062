// The HTML writer's output: markup collects in one growable buffer that is
// handed to the sink in large pieces. A failure (allocation or sink write)
// sticks: later appends do nothing and the next flush reports it, so the
// markup builders need no error check after every piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/char_class.h"

#include "core/emitter.h"
#include "core/owned_buffer.h"
#include "tavlo.h"

namespace tavlo {

struct HtmlOutput {
    OwnedBuffer bytes;      // on the renderer's pool view
    Emitter *emitter;       // records the output's failures
    const Sink *sink;       // set while a renderer call runs
    bool failed;
    bool held;  // nothing is handed to the sink: markup is still to go in front
    uint64_t flushes;  // how many times the bytes went to the sink
};

// Appending beyond this many bytes hands the buffer to the sink first.
constexpr std::size_t kOutputFlushSize = 8192;

// The piece that does not fit as it is: the buffer grows or goes to the sink
// first.
void output_put_slow(HtmlOutput &output, const char *bytes, std::size_t length);
inline void output_put(HtmlOutput &output, const char *bytes, std::size_t length) {
    const std::size_t size = output.bytes.size();
    if (size <= kOutputFlushSize && length <= kOutputFlushSize - size &&
        length <= output.bytes.capacity() - size && !output.failed) {
        if (length != 0) std::memcpy(output.bytes.data() + size, bytes, length);
        output.bytes.resize_within(size + length);
        return;
    }
    output_put_slow(output, bytes, length);
}
inline void output_put(HtmlOutput &output, std::string_view text) {
    output_put(output, text.data(), text.size());
}
// Document text: the five markup characters become entities; every other
// byte is copied.
void output_escaped(HtmlOutput &output, const char *bytes, std::size_t length);
inline void output_escaped(HtmlOutput &output, std::string_view text) {
    output_escaped(output, text.data(), text.size());
}
// The bytes that end a run of document text on a line: the start of an
// escape sequence and the line ends.
constexpr bool is_line_text_stop(char byte) { return byte == '\x1b' || byte == '\n' || byte == '\r'; }
// The length of the document text at the start of `bytes`: up to the first
// of those bytes.
inline std::size_t line_text_length(const char *bytes, std::size_t length) {
    std::size_t end = 0;
    while (length - end >= 8 && chars::eight_without<'\x1b', '\n', '\r'>(bytes + end)) end += 8;
    while (end < length && !is_line_text_stop(bytes[end])) ++end;
    return end;
}
// That text escaped like output_escaped; returns its length.
std::size_t output_escaped_line_text(HtmlOutput &output, const char *bytes, std::size_t length);
// Puts `text` in front of the bytes collected from `at` on.
void output_insert(HtmlOutput &output, std::size_t at, std::string_view text);
// Marks the output failed (the error text is left as it is).
void output_fail(HtmlOutput &output);
// Records that memory ran out and marks the output failed.
void output_out_of_memory(HtmlOutput &output);
// Writes what has collected to the sink; fails once anything failed.
Result output_flush(HtmlOutput &output);
// Gives the bytes back; the output may be used again.
void output_release(HtmlOutput &output);

}  // namespace tavlo
