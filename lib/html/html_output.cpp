// The HTML writer's output buffer and the escaping of document text.
#include "html/html_output.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "core/char_class.h"
#include "core/sink_io.h"

namespace tavlo {
namespace {

constexpr std::size_t kOutputFirstCapacity = 4096;

// The five markup characters and their entities; every other byte is copied.
constexpr std::array<std::string_view, 6> kEntities = {"", "&#34;", "&amp;", "&#39;", "&lt;",
                                                       "&gt;"};
constexpr std::size_t kEntityMax = 5;

constexpr std::array<uint8_t, 256> entity_table() {
    std::array<uint8_t, 256> table{};
    table['"'] = 1;
    table['&'] = 2;
    table['\''] = 3;
    table['<'] = 4;
    table['>'] = 5;
    return table;
}

// The index into kEntities of each byte's entity, 0 for none.
constexpr std::array<uint8_t, 256> kEntityOf = entity_table();

// What line text does with each byte: 0 copy, an index into kEntities, or
// kLineStop for the bytes that end it (escape, line feed, carriage return).
constexpr uint8_t kLineStop = 0xFF;
constexpr std::array<uint8_t, 256> line_text_table() {
    std::array<uint8_t, 256> table = entity_table();
    table['\x1b'] = kLineStop;
    table['\n'] = kLineStop;
    table['\r'] = kLineStop;
    return table;
}
constexpr std::array<uint8_t, 256> kLineTextByte = line_text_table();

// The length of the run at the start of `bytes` without a markup character,
// eight bytes tested at a time.
std::size_t markup_free_run(const char *bytes, std::size_t length) {
    std::size_t n = 0;
    while (length - n >= 8 && chars::eight_without<'"', '&', '\'', '<', '>'>(bytes + n)) n += 8;
    while (n < length && kEntityOf[static_cast<unsigned char>(bytes[n])] == 0) ++n;
    return n;
}

bool reserve(HtmlOutput &output, std::size_t extra) {
    if (output.failed) return false;
    if (failed(output.bytes.reserve(output.bytes.size() + extra, kOutputFirstCapacity))) {
        output_out_of_memory(output);
        return false;
    }
    return true;
}

}  // namespace

void output_put_slow(HtmlOutput &output, const char *bytes, std::size_t length) {
    if (output.failed || length == 0) return;
    if (output.bytes.size() + length > kOutputFlushSize && !output.bytes.empty() &&
        output.sink != nullptr && !output.held && failed(output_flush(output))) {
        return;
    }
    if (!reserve(output, length)) return;
    std::memcpy(output.bytes.data() + output.bytes.size(), bytes, length);
    output.bytes.resize_within(output.bytes.size() + length);
}

void output_escaped(HtmlOutput &output, const char *bytes, std::size_t length) {
    const std::size_t size = output.bytes.size();
    if (size <= kOutputFlushSize && length <= (kOutputFlushSize - size) / kEntityMax &&
        length * kEntityMax <= output.bytes.capacity() - size && !output.failed) {
        // Room for the text with every byte an entity, and no flush owed.
        char *out = output.bytes.data() + size;
        std::size_t start = 0;
        while (true) {
            const std::size_t end = start + markup_free_run(bytes + start, length - start);
            if (end > start) std::memcpy(out, bytes + start, end - start);
            out += end - start;
            if (end == length) break;
            const std::string_view entity = kEntities[kEntityOf[static_cast<unsigned char>(bytes[end])]];
            std::memcpy(out, entity.data(), entity.size());
            out += entity.size();
            start = end + 1;
        }
        output.bytes.resize_within(static_cast<std::size_t>(out - output.bytes.data()));
        return;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = start + markup_free_run(bytes + start, length - start);
        output_put(output, bytes + start, end - start);
        if (end == length) break;
        output_put(output, kEntities[kEntityOf[static_cast<unsigned char>(bytes[end])]]);
        start = end + 1;
    }
}

std::size_t output_escaped_line_text(HtmlOutput &output, const char *bytes, std::size_t length) {
    const std::size_t size = output.bytes.size();
    if (size <= kOutputFlushSize && length <= (kOutputFlushSize - size) / kEntityMax &&
        length * kEntityMax <= output.bytes.capacity() - size && !output.failed) {
        // Room for all of it with every byte an entity: scanned and copied in
        // one pass.
        char *const begin = output.bytes.data() + size;
        char *out = begin;
        std::size_t i = 0;
        for (; i < length; ++i) {
            const uint8_t kind = kLineTextByte[static_cast<unsigned char>(bytes[i])];
            if (kind == 0) {
                *out++ = bytes[i];
                continue;
            }
            if (kind == kLineStop) break;
            std::memcpy(out, kEntities[kind].data(), kEntities[kind].size());
            out += kEntities[kind].size();
        }
        output.bytes.resize_within(size + static_cast<std::size_t>(out - begin));
        return i;
    }
    std::size_t end = 0;
    while (end < length && kLineTextByte[static_cast<unsigned char>(bytes[end])] != kLineStop) ++end;
    output_escaped(output, bytes, end);
    return end;
}

void output_insert(HtmlOutput &output, std::size_t at, std::string_view text) {
    if (text.empty() || at > output.bytes.size() || !reserve(output, text.size())) return;
    char *place = output.bytes.data() + at;
    std::memmove(place + text.size(), place, output.bytes.size() - at);
    std::memcpy(place, text.data(), text.size());
    output.bytes.resize_within(output.bytes.size() + text.size());
}

void output_fail(HtmlOutput &output) { output.failed = true; }

void output_out_of_memory(HtmlOutput &output) {
    (void)record_out_of_memory(*output.emitter);
    output_fail(output);
}

Result output_flush(HtmlOutput &output) {
    if (output.failed) return Result::failed;
    if (output.bytes.empty()) return Result::ok;
    const std::size_t length = output.bytes.size();
    output.bytes.clear();
    if (sink_write_bytes(output.sink, output.bytes.data(), length) != 0) {
        output.failed = true;
        return Result::failed;
    }
    return Result::ok;
}

void output_release(HtmlOutput &output) {
    output.bytes.release();
    output.failed = false;
}

}  // namespace tavlo
