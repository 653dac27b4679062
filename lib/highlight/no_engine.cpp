// A build without a code-colouring engine: no language is known.
#include "highlight/code_highlighter.h"

namespace tavlo {

bool code_highlighting_built_in() { return false; }

bool load_code_highlighting() { return false; }

const char *code_highlighting_failure() { return "code highlighting is not built into this library"; }

CodeHighlighter *open_code_highlighter(std::string_view) { return nullptr; }

bool highlight_code_line(CodeHighlighter &, const char *, std::size_t, CodeKind *) {
    return false;
}

void close_code_highlighter(CodeHighlighter *) {}

}  // namespace tavlo
