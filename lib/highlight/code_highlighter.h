// Colouring of code by language, one line at a time.
//
// The engine behind this interface is optional at build time; without it
// every language is unknown and nothing is coloured. Its types never leave
// this folder: callers see kinds of tokens and an opaque state that carries
// from one line of a block to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavlo {

// What a piece of code is, as far as its colour goes.
enum class CodeKind : uint8_t {
    plain = 0,
    keyword,
    type,
    string,
    number,
    comment,
    function,
    operator_,
    preprocessor,
    special,  // escapes in strings, special characters
    alert,    // errors, warnings and markers inside comments
};
inline constexpr std::size_t kCodeKindCount = 11;

// The colouring of one code block: the language's rules and the state left
// by the lines seen so far.
struct CodeHighlighter;

// True when this build has an engine.
bool code_highlighting_built_in();

// Makes the engine ready: it lives in a module of its own, opened on the
// first call (and only then), so nothing of it is loaded in a process that
// never colours code. True when the engine can be used; the answer and the
// reason of a failure stay the same for the life of the process.
bool load_code_highlighting();

// Why load_code_highlighting failed, in one line; "" when it did not.
const char *code_highlighting_failure();

// Starts a block in the language an info string names (its first word,
// compared without case; common short names and file extensions count).
// nullptr when the engine is not loaded, the language is unknown or the
// engine failed to start.
CodeHighlighter *open_code_highlighter(std::string_view info);

// Gives each byte of one line of code (without its line feed) its kind in
// kinds[0..length). The state left by the line carries to the next call.
// Returns false when the engine failed; kinds are then all plain.
bool highlight_code_line(CodeHighlighter &highlighter, const char *bytes, std::size_t length,
                         CodeKind *kinds);

// Ends a block; nullptr is allowed.
void close_code_highlighter(CodeHighlighter *highlighter);

}  // namespace tavlo
