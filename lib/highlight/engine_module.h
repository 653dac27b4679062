// The boundary between the library and its code-colouring module.
//
// The engine (KSyntaxHighlighting on Qt) lives in a shared module of its
// own, libtavlo-highlight.so, so that neither the tool nor programs linked
// with the library load Qt unless code colouring is asked for. The module
// exports one function, kEngineModuleEntry, which returns a table of entry
// points; the library opens the module on first use (engine_loader.cpp)
// and calls nothing else in it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "highlight/code_highlighter.h"

namespace tavlo {

// Raised whenever the table or the meaning of an entry point changes, so a
// library never drives a module built from other sources.
inline constexpr uint32_t kEngineModuleAbi = 1;

// The module's file name, looked for beside the library (or the program
// that links it statically) and in the installed library folder.
inline constexpr char kEngineModuleFile[] = "libtavlo-highlight.so";

// The exported function that returns the table.
inline constexpr char kEngineModuleEntry[] = "tavlo_highlight_engine";

// The entry points, with the meaning of the functions of the same names in
// code_highlighter.h. No C++ exception crosses this boundary.
struct EngineModule {
    uint32_t abi;  // kEngineModuleAbi
    CodeHighlighter *(*open)(const char *info, std::size_t length);
    bool (*line)(CodeHighlighter *highlighter, const char *bytes, std::size_t length,
                 CodeKind *kinds);
    void (*close)(CodeHighlighter *highlighter);
};

using EngineModuleEntry = const EngineModule *(*)();

}  // namespace tavlo
