/*
 * Writes one line of JSON per renderer emission to a stdio stream, holding a sequence number, the
 * format, the byte count and the bytes in base64. write_trace_emit is the callback that
 * make_trace_hook pairs with a WriteTrace, so seq and error persist in that struct between calls.
 * It shares encode_base64 with base64_encode, which passes each output character to a sink.
 */
#include "write_trace.h"

#include <cerrno>

namespace tavlo::cli {

namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Calls `put` with each base64 character of `bytes`, stopping at the first
// failing call.
template <typename Put>
bool encode_base64(const unsigned char *bytes, std::size_t length, Put put) {
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // Three bytes form 24 bits, which split into four 6-bit indices; for example "Man" gives
        // "TWFu".
        const unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        if (!put(kBase64Alphabet[(group >> 18) & 63]) || !put(kBase64Alphabet[(group >> 12) & 63]) ||
            !put(kBase64Alphabet[(group >> 6) & 63]) || !put(kBase64Alphabet[group & 63])) {
            return false;
        }
    }
    const std::size_t left = length - i;
    if (left == 0) return true;
    // One leftover byte gives two characters and "==", two give three and "=", so "M" gives
    // "TQ==".
    unsigned group = bytes[i] << 16;
    if (left == 2) group |= bytes[i + 1] << 8;
    if (!put(kBase64Alphabet[(group >> 18) & 63]) || !put(kBase64Alphabet[(group >> 12) & 63])) {
        return false;
    }
    if (left == 2) return put(kBase64Alphabet[(group >> 6) & 63]) && put('=');
    return put('=') && put('=');
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out;
    // Four characters per started group of three bytes, so 4 bytes give 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    encode_base64(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), [&](char c) {
        out.push_back(c);
        return true;
    });
    return out;
}

int write_trace_emit(void *user, int format, const void *bytes, std::size_t length) {
    auto *trace = static_cast<WriteTrace *>(user);
    // These cases are refused without writing anything and leave error unchanged.
    if (trace == nullptr || trace->stream == nullptr || (bytes == nullptr && length != 0)) return -1;
    std::FILE *stream = trace->stream;
    // Advanced before writing, so a record that then fails still uses up a number.
    ++trace->seq;
    // Cleared so a failure that sets no errno is reported as EIO, not as a stale number.
    errno = 0;
    // Only FORMAT_HTML is named "html", and every other format is "ansi"; for example 2 bytes "hi"
    // give {"seq":1,"format":"ansi","op":"emit","bytes":2,"data_b64":"aGk="}.
    if (std::fprintf(stream, "{\"seq\":%lu,\"format\":\"%s\",\"op\":\"emit\",\"bytes\":%lu,\"data_b64\":\"",
                     trace->seq, format == FORMAT_HTML ? "html" : "ansi",
                     static_cast<unsigned long>(length)) < 0) {
        trace->error = errno != 0 ? errno : EIO;
        return -1;
    }
    const bool encoded = encode_base64(static_cast<const unsigned char *>(bytes), length,
                                       [stream](char c) { return std::fputc(c, stream) != EOF; });
    // Flushed after each record, so every record that succeeds has reached the stream by the time
    // the call returns.
    if (!encoded || std::fputs("\"}\n", stream) == EOF || std::fflush(stream) != 0) {
        trace->error = errno != 0 ? errno : EIO;
        return -1;
    }
    return 0;
}

}  // namespace tavlo::cli
