// Sink write helpers, the string source and the string builder sink.
#include "core/sink_io.h"

#include <cstdint>
#include <cstring>

namespace tavlo {

constexpr std::size_t kStringBuilderFirstCapacity = 256;

int sink_write_bytes(const Sink *sink, const void *bytes, std::size_t length) {
    if (!sink || !sink->write) return -1;
    // Null bytes are refused only with a nonzero length; a null, empty write still reaches the
    // sink.
    if (!bytes && length != 0) return -1;
    return sink->write(sink->user, bytes, length);
}

int sink_write_text(const Sink *sink, const char *text) {
    if (!text) return 0;
    // The text is checked first, so a null text succeeds even when the sink is missing.
    if (!sink || !sink->write) return -1;
    return sink_write_bytes(sink, text, std::strlen(text));
}

namespace {

// Copies at most `capacity` bytes from `position` and advances it. For example, with length 10,
// position 8 and capacity 4 it copies 2. A return of 0 with error 0 means the text is used up;
// error 1 means bytes remained but no buffer was given.
std::size_t string_source_read(void *user, void *buffer, std::size_t capacity, int *error) {
    if (error) *error = 0;
    auto *source = static_cast<StringSource *>(user);
    if (!source || !source->text || source->position >= source->length) return 0;
    std::size_t left = source->length - source->position;
    std::size_t count = capacity < left ? capacity : left;
    if (count == 0) return 0;
    if (!buffer) {
        if (error) *error = 1;
        return 0;
    }
    std::memcpy(buffer, source->text + source->position, count);
    source->position += count;
    return count;
}

// Adapts the sink callback signature to string_builder_write, taking the builder from `user`.
int string_builder_sink_write(void *user, const void *bytes, std::size_t length) {
    return string_builder_write(*static_cast<StringBuilder *>(user), bytes, length);
}

}  // namespace

Source string_source(StringSource &source) { return Source{&source, string_source_read}; }

Sink string_builder_sink(StringBuilder &builder) {
    return Sink{&builder, string_builder_sink_write};
}

int string_builder_write(StringBuilder &builder, const void *bytes, std::size_t length) {
    if (length == 0) return 0;
    if (!bytes) return -1;
    // A failed append sets `failed`, and nothing here clears it, so one lost piece stays visible
    // to the caller after later writes succeed.
    if (!buffer_append(builder.bytes, builder.hooks, bytes, length, kStringBuilderFirstCapacity)) {
        builder.failed = true;
        return -1;
    }
    return 0;
}

}  // namespace tavlo
