// Token-recording renderer and chunked source for tests.
#include "recording_renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tavlo::test {

namespace {

// Indexed by the numeric token kind, so the order must follow the kind numbering; any kind past
// the end, or negative, prints as KIND_n instead.
constexpr const char *kKindNames[] = {
    "TEXT",       "SPACE",     "LINE_BREAK",  "PARAGRAPH_END", "HEADING_START", "HEADING_END",
    "QUOTE_START", "QUOTE_END", "LIST_ITEM",  "ITEM_END",      "TASK_OPEN",     "TASK_DONE",
    "CODE_START", "CODE_END",  "CODE_TEXT",   "RULE",          "DOCUMENT_END",  "CHART",
    "SOFT_LINE_END",
};

// Kinds whose text is always printed in quotes, even when empty, so an empty TEXT still reads TEXT
// "".
bool carries_text(int32_t kind) {
    return kind == TOKEN_TEXT || kind == TOKEN_SPACE || kind == TOKEN_CODE_TEXT || kind == TOKEN_CHART;
}

// Kinds whose param is printed even when it is 0; any other kind prints its param only when
// non-zero, so QUOTE_END with param 0 prints bare.
bool shows_param(int32_t kind) {
    switch (kind) {
    case TOKEN_LINE_BREAK:
    case TOKEN_HEADING_START:
    case TOKEN_HEADING_END:
    case TOKEN_QUOTE_START:
    case TOKEN_LIST_ITEM:
    case TOKEN_CHART:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::string token_kind_name(int32_t kind) {
    if (kind >= 0 && kind < static_cast<int32_t>(std::size(kKindNames))) return kKindNames[kind];
    return "KIND_" + std::to_string(kind);
}

std::string escape_bytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default:
            // Every other byte below 0x20 or from 0x7F up becomes \xNN with two uppercase hex
            // digits, so 0xC3 gives \xC3 and multi-byte UTF-8 is shown byte by byte.
            if (c < 0x20 || c >= 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += ch;
            }
        }
    }
    return out;
}

namespace {

// The line is the kind name, then the quoted escaped text when show_text is set, then the param;
// LIST_ITEM with text "-" and param 0 gives LIST_ITEM "-" 0.
std::string describe(int32_t kind, std::string_view text, bool show_text, int32_t param) {
    // Appended piece by piece: g++ 12 misreads `"literal" + std::string&&`
    // at -O3 as an overlapping copy (-Wrestrict).
    std::string line = token_kind_name(kind);
    if (show_text) {
        line += " \"";
        line += escape_bytes(text);
        line += '"';
    }
    if (shows_param(kind) || param != 0) {
        line += ' ';
        line += std::to_string(param);
    }
    return line;
}

}  // namespace

std::string describe_token(const token &tok) {
    // A null text pointer reads as empty; the text is still quoted when the kind carries text or
    // the length is positive.
    const std::string_view text =
        tok.text != nullptr ? std::string_view(tok.text, static_cast<std::size_t>(tok.length)) : std::string_view();
    return describe(tok.kind, text, carries_text(tok.kind) || tok.length > 0, tok.param);
}

// handle_{} zeroes every Renderer operation, so only the two hooks are set; self lets the static
// hooks reach this object, and a copy would keep self pointing at the original, so copying is
// deleted.
RecordingRenderer::RecordingRenderer() : handle_{} {
    handle_.renderer.write_token = &RecordingRenderer::write_token_hook;
    handle_.renderer.finish = &RecordingRenderer::finish_hook;
    handle_.self = this;
}

void RecordingRenderer::fail_at_token(std::size_t k, Status status) {
    fail_token_ = k;
    fail_token_status_ = status;
}

void RecordingRenderer::fail_finish(Status status) { finish_status_ = status; }

std::vector<std::string> RecordingRenderer::lines() const {
    std::vector<std::string> out;
    out.reserve(tokens_.size() + 1);
    for (const RecordedToken &t : tokens_) {
        out.push_back(describe(t.kind, t.text, carries_text(t.kind) || !t.text.empty(), t.param));
    }
    if (finished_) out.emplace_back("FINISH");
    return out;
}

std::string RecordingRenderer::text() const {
    std::string out;
    for (const std::string &line : lines()) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

// Only the records and counters are reset; the fail_at_token and fail_finish settings stay in
// force.
void RecordingRenderer::clear() {
    tokens_.clear();
    write_calls_ = 0;
    finish_calls_ = 0;
    finished_ = false;
}

Status RecordingRenderer::write_token_hook(Renderer *renderer, const token *tok, const Sink *) {
    // The cast works because renderer is the first member of Handle, so the pointer renderer()
    // hands out is also the Handle's address.
    auto *self = reinterpret_cast<Handle *>(renderer)->self;
    ++self->write_calls_;
    // has_text keeps a null pointer apart from an empty string, which the text alone cannot.
    RecordedToken recorded{tok->kind, std::string(), tok->text != nullptr, tok->param};
    if (tok->text != nullptr) recorded.text.assign(tok->text, static_cast<std::size_t>(tok->length));
    self->tokens_.push_back(std::move(recorded));
    // The token is recorded before the check, so the failing token appears in tokens(); with
    // fail_token_ 3, calls 1 and 2 return OK and every call from the third on returns the status.
    if (self->fail_token_ != 0 && self->write_calls_ >= self->fail_token_) return self->fail_token_status_;
    return STATUS_OK;
}

Status RecordingRenderer::finish_hook(Renderer *renderer, const Sink *) {
    auto *self = reinterpret_cast<Handle *>(renderer)->self;
    // A failed finish is still counted but leaves finished_ false, so lines() ends without FINISH.
    ++self->finish_calls_;
    if (self->finish_status_ != STATUS_OK) return self->finish_status_;
    self->finished_ = true;
    return STATUS_OK;
}

Sink discard_sink() {
    Sink sink{};
    sink.write = [](void *, const void *, size_t) { return 0; };
    return sink;
}

Source ChunkedSource::source() {
    Source src{};
    src.user = this;
    // The lambda captures nothing and reaches its state through user, so the ChunkedSource must
    // outlive the Source; position never passes data.size(), which keeps the subtraction from
    // wrapping.
    src.read = [](void *user, void *buffer, size_t capacity, int *) -> size_t {
        auto *self = static_cast<ChunkedSource *>(user);
        ++self->reads;
        std::size_t n = std::min(capacity, self->data.size() - self->position);
        // For 10 bytes with read_size 3 and a large capacity, reads return 3, 3, 3, 1 and then 0;
        // reads counts that last call too.
        if (self->read_size != 0) n = std::min(n, self->read_size);
        if (n > 0) std::memcpy(buffer, self->data.data() + self->position, n);
        self->position += n;
        return n;
    };
    return src;
}

std::string RecordedParse::text() const {
    std::string out;
    for (const std::string &line : lines) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

RecordedParse record_parse(std::string_view markdown, std::size_t read_size, const RendererOptions *options) {
    RecordedParse result{};
    Parser *parser = nullptr;
    result.status = create_parser(options, &parser);
    // When no parser is created the result holds only the failing status, with empty error and
    // lines.
    if (result.status != STATUS_OK) return result;
    RecordingRenderer recorder;
    ChunkedSource chunks{markdown, read_size};
    const Source source = chunks.source();
    const Sink sink = discard_sink();
    result.status = parser->parse(parser, &source, recorder.renderer(), &sink);
    // The error is read before destroy, while the parser still exists.
    result.error = parser->last_error(parser);
    result.lines = recorder.lines();
    parser->destroy(parser);
    return result;
}

}  // namespace tavlo::test
