// The HTML writer's output buffer and the escaping of document text.
#include "html/html_output.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/char_class.h"
#include "core/sink_io.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    for (int byte = 0; byte < 256; ++byte) {
        if (is_line_text_stop(static_cast<char>(byte))) table[static_cast<std::size_t>(byte)] = kLineStop;
    }
    return table;
}
constexpr std::array<uint8_t, 256> kLineTextByte = line_text_table();

// None of the eight bytes at `bytes` is a control byte or a markup
// character: they are copied as they are. (A byte after a marked one may be
// marked too; that only costs a closer look.)
bool eight_plain(const char *bytes) {
    using chars::detail::has_zero_byte;
    using chars::detail::kHighs;
    using chars::detail::kOnes;
    const uint64_t x = chars::detail::load_eight(bytes);
    const uint64_t control = (x - 0x20 * kOnes) & ~x & kHighs;
    const uint64_t quote = has_zero_byte(x ^ ('"' * kOnes));
    const uint64_t ampersand_or_apostrophe = has_zero_byte((x | kOnes) ^ ('\'' * kOnes));
    const uint64_t angle = has_zero_byte((x | 0x02 * kOnes) ^ ('>' * kOnes));
    return (control | quote | ampersand_or_apostrophe | angle) == 0;
}

// Copies one byte, or its entity; nullptr for a byte that `kinds` marks
// kLineStop. Returns where the output goes on.
inline char *escape_byte(char *out, char byte, const std::array<uint8_t, 256> &kinds) {
    const uint8_t kind = kinds[static_cast<unsigned char>(byte)];
    if (kind == 0) {
        *out = byte;
        return out + 1;
    }
    if (kind == kLineStop) return nullptr;
    std::memcpy(out, kEntities[kind].data(), kEntities[kind].size());
    return out + kEntities[kind].size();
}

struct Escaped {
    std::size_t taken;  // bytes of the text
    char *end;          // of what was written
};

#if defined(__SSE2__)
// One bit for each of the sixteen bytes at `bytes` that is a control byte
// or a markup character.
uint32_t sixteen_marks(__m128i block) {
    // Below 0x20 as unsigned bytes: below 0x20 - 0x80 once 0x80 is taken off.
    const __m128i control = _mm_cmplt_epi8(_mm_xor_si128(block, _mm_set1_epi8(static_cast<char>(0x80))),
                                           _mm_set1_epi8(static_cast<char>(0x20 - 0x80)));
    __m128i markup = _mm_cmpeq_epi8(block, _mm_set1_epi8('"'));
    for (const char c : {'&', '\'', '<', '>'}) markup = _mm_or_si128(markup, _mm_cmpeq_epi8(block, _mm_set1_epi8(c)));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(control, markup)));
}
#endif

// Copies `bytes` to `out` with every markup character as its entity, up to
// the first byte that `kinds` marks kLineStop. Sixteen bytes (or eight) go
// at a time up to the next byte that needs a look of its own. `out` has
// room for every byte as its longest entity.
Escaped escape_into(char *out, const char *bytes, std::size_t length,
                    const std::array<uint8_t, 256> &kinds) {
    std::size_t i = 0;
#if defined(__SSE2__)
    while (length - i >= 16) {
        // The block is copied whole; the output goes on after the bytes
        // before its first mark.
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), block);
        const uint32_t marks = sixteen_marks(block);
        if (marks == 0) {
            out += 16;
            i += 16;
            continue;
        }
        const auto plain = static_cast<std::size_t>(std::countr_zero(marks));
        out += plain;
        i += plain;
        char *const next = escape_byte(out, bytes[i], kinds);
        if (next == nullptr) return {i, out};
        out = next;
        ++i;
    }
#endif
    while (length - i >= 8) {
        if (eight_plain(bytes + i)) {
            std::memcpy(out, bytes + i, 8);
            out += 8;
            i += 8;
            continue;
        }
        for (const std::size_t end = i + 8; i < end; ++i) {
            char *const next = escape_byte(out, bytes[i], kinds);
            if (next == nullptr) return {i, out};
            out = next;
        }
    }
    for (; i < length; ++i) {
        char *const next = escape_byte(out, bytes[i], kinds);
        if (next == nullptr) return {i, out};
        out = next;
    }
    return {i, out};
}

// Whether `length` bytes of text fit into the buffer with every byte an
// entity and no flush owed.
bool room_for_escaped(const HtmlOutput &output, std::size_t length) {
    const std::size_t size = output.bytes.size();
    return size <= kOutputFlushSize && length <= (kOutputFlushSize - size) / kEntityMax &&
           length * kEntityMax <= output.bytes.capacity() - size && !output.failed;
}

// Escapes text that fits (room_for_escaped); returns the number of bytes
// taken.
std::size_t escape_in_place(HtmlOutput &output, const char *bytes, std::size_t length,
                            const std::array<uint8_t, 256> &kinds) {
    char *const begin = output.bytes.data() + output.bytes.size();
    const Escaped escaped = escape_into(begin, bytes, length, kinds);
    output.bytes.resize_within(output.bytes.size() + static_cast<std::size_t>(escaped.end - begin));
    return escaped.taken;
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
    if (length == 0) return;
    if (room_for_escaped(output, length)) {
        escape_in_place(output, bytes, length, kEntityOf);
        return;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const uint8_t entity = kEntityOf[static_cast<unsigned char>(bytes[i])];
        if (entity == 0) continue;
        output_put(output, bytes + start, i - start);
        output_put(output, kEntities[entity]);
        start = i + 1;
    }
    output_put(output, bytes + start, length - start);
}

std::size_t output_escaped_line_text(HtmlOutput &output, const char *bytes, std::size_t length) {
    if (room_for_escaped(output, length)) return escape_in_place(output, bytes, length, kLineTextByte);
    const std::size_t end = line_text_length(bytes, length);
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
    ++output.flushes;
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
