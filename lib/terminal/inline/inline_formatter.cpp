// The inline formatter's entry points. For now every byte of running text
// goes straight to the word layer; the scanner for inline Markdown replaces
// this plain path.
#include "terminal/inline/inline_formatter.h"

#include "core/render_state.h"
#include "terminal/word_wrap.h"

namespace tavlo {

int inline_feed(RenderState &state, const char *bytes, std::size_t length, const Sink *sink) {
    for (std::size_t i = 0; i < length; ++i) {
        if (put_text_char(state, sink, static_cast<uint8_t>(bytes[i])) != 0) return -1;
    }
    return 0;
}

int finish_inline(RenderState &, const Sink *) { return 0; }
int inline_flush_deferred(RenderState &, const Sink *) { return 0; }
bool inline_emphasis_pending(const RenderState &) { return false; }
int inline_release_emphasis_as_space(RenderState &, const Sink *) { return 0; }
void inline_reset_document(RenderState &) {}
void inline_release(RenderState &) {}

}  // namespace tavlo
