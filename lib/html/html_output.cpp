// The HTML writer's output buffer and the escaping of document text.
#include "html/html_output.h"

#include <cstring>

#include "core/sink_io.h"

namespace tavlo {
namespace {

constexpr std::size_t kOutputFirstCapacity = 4096;

bool reserve(HtmlOutput &output, std::size_t extra) {
    if (output.failed) return false;
    if (failed(output.bytes.reserve(output.bytes.size() + extra, kOutputFirstCapacity))) {
        output_out_of_memory(output);
        return false;
    }
    return true;
}

}  // namespace

std::string_view html_entity(char byte) {
    switch (byte) {
    case '"': return "&#34;";
    case '&': return "&amp;";
    case '\'': return "&#39;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return {};
    }
}

void output_put(HtmlOutput &output, const char *bytes, std::size_t length) {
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
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::string_view entity = html_entity(bytes[i]);
        if (entity.empty()) continue;
        output_put(output, bytes + start, i - start);
        output_put(output, entity);
        start = i + 1;
    }
    output_put(output, bytes + start, length - start);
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
