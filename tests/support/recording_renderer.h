// A Renderer that records the tokens it receives, for tests of anything that
// drives a renderer (the parser, the table layer, the one-call operations).
//
// Tokens are recorded one per entry, as readable lines:
//   LIST_ITEM "-" 0      TEXT "a"      LINE_BREAK -1      QUOTE_END
// Text is shown in double quotes with C escapes (\n, \t, \r, \\, \", \xNN);
// the param is shown for the kinds whose param carries meaning (LINE_BREAK,
// HEADING_START/END, QUOTE_START, LIST_ITEM, CHART) and for any other kind
// only when it is non-zero. A successful finish is recorded as FINISH.
// Adjacent one-byte tokens are kept apart: the parser's granularity is part
// of what tests check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tavlo.h"

namespace tavlo::test {

// "TEXT", "LIST_ITEM", ...; "KIND_42" for a kind outside the table.
std::string token_kind_name(int32_t kind);
// The bytes with C escapes, without the surrounding quotes.
std::string escape_bytes(std::string_view bytes);
// The readable line for one token.
std::string describe_token(const token &tok);

struct RecordedToken {
    int32_t kind;
    std::string text;
    bool has_text;  // the token's text pointer was not null
    int32_t param;
    bool operator==(const RecordedToken &) const = default;
};

class RecordingRenderer {
public:
    RecordingRenderer();
    RecordingRenderer(const RecordingRenderer &) = delete;
    RecordingRenderer &operator=(const RecordingRenderer &) = delete;

    // The handle to pass wherever a Renderer is expected. Only write_token
    // and finish are set; the other operations are null.
    Renderer *renderer() { return &handle_.renderer; }

    // The k-th write_token call (1-based) is recorded and then returns
    // `status`; later calls keep returning it. 0 switches this off.
    void fail_at_token(std::size_t k, Status status = STATUS_IO_ERROR);
    // finish returns `status` (and is not recorded as FINISH).
    void fail_finish(Status status);

    const std::vector<RecordedToken> &tokens() const { return tokens_; }
    // One readable line per token, then "FINISH" when finish succeeded.
    std::vector<std::string> lines() const;
    // lines() joined with "\n".
    std::string text() const;
    std::size_t write_calls() const { return write_calls_; }
    std::size_t finish_calls() const { return finish_calls_; }
    bool finished() const { return finished_; }
    void clear();

private:
    struct Handle {
        Renderer renderer;
        RecordingRenderer *self;
    };
    static Status write_token_hook(Renderer *renderer, const token *tok, const Sink *sink);
    static Status finish_hook(Renderer *renderer, const Sink *sink);

    Handle handle_;
    std::vector<RecordedToken> tokens_;
    std::size_t write_calls_ = 0;
    std::size_t finish_calls_ = 0;
    bool finished_ = false;
    std::size_t fail_token_ = 0;
    Status fail_token_status_ = STATUS_OK;
    Status finish_status_ = STATUS_OK;
};

// A sink that accepts and drops everything.
Sink discard_sink();

// Serves a string in reads of at most `read_size` bytes (0: as much as the
// reader asks for).
struct ChunkedSource {
    std::string_view data;
    std::size_t read_size = 0;
    std::size_t position = 0;
    std::size_t reads = 0;
    Source source();
};

struct RecordedParse {
    Status status;
    std::string error;                // the parser's last error
    std::vector<std::string> lines;   // RecordingRenderer::lines()
    std::string text() const;         // lines joined with "\n"
};

// Creates a parser (options may be null), parses `markdown` served in reads
// of `read_size` bytes into a RecordingRenderer and destroys the parser.
RecordedParse record_parse(std::string_view markdown, std::size_t read_size = 0,
                           const RendererOptions *options = nullptr);

}  // namespace tavlo::test
