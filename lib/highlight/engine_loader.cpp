// The code-colouring engine, opened from its module on first use.
//
// The module is looked for, once per process, in the first of these places:
//   - the file TAVLO_HIGHLIGHT_MODULE names, when that variable is set (then
//     nowhere else, so a test or a packager can choose the file);
//   - the folder of the library, or of the program linked with it
//     statically (a build tree, or a library installed anywhere);
//   - the library folder of the prefix a program in <prefix>/bin has;
//   - the library folder chosen when this library was configured.
// A file that is found but cannot be used ends the search: its error is
// the one reported, rather than an older module found further on.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "highlight/code_highlighter.h"
#include "highlight/engine_module.h"

#ifndef TAVLO_MODULE_DIR
#error "TAVLO_MODULE_DIR must name the installed library folder"
#endif
#ifndef TAVLO_MODULE_DIR_FROM_BIN
#error "TAVLO_MODULE_DIR_FROM_BIN must name the library folder relative to the tool's"
#endif

namespace tavlo {
namespace {

struct Engine {
    const EngineModule *module = nullptr;
    char failure[PATH_MAX + 256] = "";
};

using Path = char[PATH_MAX];

// The folder of the object this code is part of, with its last '/'; ""
// when it cannot be told.
void own_folder(Path &folder) {
    static const char anchor = 0;
    folder[0] = '\0';
    Dl_info info{};
    link_map *map = nullptr;
    // The main program's entry has no name: its file is /proc/self/exe.
    if (dladdr1(&anchor, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) != 0 &&
        map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0') {
        std::snprintf(folder, sizeof folder, "%s", map->l_name);
    } else {
        const ssize_t n = readlink("/proc/self/exe", folder, sizeof folder - 1);
        folder[n > 0 ? n : 0] = '\0';
    }
    char *slash = std::strrchr(folder, '/');
    if (slash != nullptr) {
        slash[1] = '\0';
    } else {
        folder[0] = '\0';
    }
}

// Opens one file. False when it is not there (the search goes on); true
// when it is, with engine.module set or engine.failure saying why not.
bool try_module(const char *path, Engine &engine) {
    void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::snprintf(engine.failure, sizeof engine.failure,
                      "cannot load the code-colouring module: %s", dlerror());
        return access(path, F_OK) == 0;
    }
    // Qt is not made to be unloaded: the handle stays open for the life of
    // the process, whatever the module turns out to be.
    const auto entry = reinterpret_cast<EngineModuleEntry>(dlsym(handle, kEngineModuleEntry));
    const EngineModule *module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr || module->abi != kEngineModuleAbi) {
        std::snprintf(engine.failure, sizeof engine.failure,
                      "cannot load the code-colouring module: %s belongs to another build of tavlo",
                      path);
        return true;
    }
    engine.module = module;
    engine.failure[0] = '\0';
    return true;
}

Engine load_engine() {
    Engine engine;
    if (const char *chosen = secure_getenv("TAVLO_HIGHLIGHT_MODULE"); chosen != nullptr && *chosen) {
        try_module(chosen, engine);
        return engine;
    }
    Path folder;
    own_folder(folder);
    const char *const formats[] = {"%s%s", "%s" TAVLO_MODULE_DIR_FROM_BIN "/%s"};
    for (const char *format : formats) {
        if (folder[0] == '\0') break;
        Path path;
        std::snprintf(path, sizeof path, format, folder, kEngineModuleFile);
        if (try_module(path, engine)) return engine;
    }
    Path installed;
    std::snprintf(installed, sizeof installed, "%s/%s", TAVLO_MODULE_DIR, kEngineModuleFile);
    try_module(installed, engine);
    return engine;
}

const Engine &engine() {
    static const Engine loaded = load_engine();
    return loaded;
}

}  // namespace

bool code_highlighting_built_in() { return true; }

bool load_code_highlighting() { return engine().module != nullptr; }

const char *code_highlighting_failure() { return engine().failure; }

CodeHighlighter *open_code_highlighter(std::string_view info) {
    const EngineModule *module = engine().module;
    return module != nullptr ? module->open(info.data(), info.size()) : nullptr;
}

bool highlight_code_line(CodeHighlighter &highlighter, const char *bytes, std::size_t length,
                         CodeKind *kinds) {
    return engine().module->line(&highlighter, bytes, length, kinds);
}

void close_code_highlighter(CodeHighlighter *highlighter) {
    if (highlighter != nullptr) engine().module->close(highlighter);
}

}  // namespace tavlo
