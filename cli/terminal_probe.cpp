/*
 * Guesses from environment variables whether the terminal shows OSC 8 hyperlinks, and finds the
 * column count of a descriptor by asking the terminal for its window size, then reading COLUMNS,
 * then using a fallback. Both take the environment through an EnvLookup, so any lookup function
 * can stand in for getenv.
 */
#include "terminal_probe.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace tavlo::cli {

namespace {

bool is_set(const char *value) { return value != nullptr && value[0] != '\0'; }

bool equals(const char *value, std::string_view expected) {
    return value != nullptr && std::string_view(value) == expected;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A plain search at every start position with ASCII-only case folding; an empty needle matches at
// once.
bool contains_ignoring_case(std::string_view haystack, std::string_view needle) {
    if (needle.size() > haystack.size()) return false;
    for (std::size_t start = 0; start + needle.size() <= haystack.size(); ++start) {
        bool match = true;
        for (std::size_t i = 0; i < needle.size() && match; ++i) {
            match = ascii_lower(haystack[start + i]) == ascii_lower(needle[i]);
        }
        if (match) return true;
    }
    return false;
}

// A base-10 integer with nothing after it (strtol's leading blanks and sign
// are allowed); nothing when no digits were read or the value overflows.
bool read_whole_long(const char *text, long &value) {
    char *end = nullptr;
    // Cleared so an ERANGE left by an earlier call is not taken for an overflow of this one.
    errno = 0;
    value = std::strtol(text, &end, 10);
    // For example "120" gives true, "12x" gives false because end stops at 'x', and "" gives false
    // because end stays at text.
    return end != text && *end == '\0' && errno == 0;
}

}  // namespace

const char *process_env(const char *name) { return std::getenv(name); }

int detect_osc8(const EnvLookup &env) {
    // OSC8=0 turns hyperlinks off before any other check; any other value of OSC8 turns nothing
    // on.
    if (equals(env("OSC8"), "0")) return 0;
    if (is_set(env("DOMTERM")) || is_set(env("WT_SESSION"))) return 1;
    const char *program = env("TERM_PROGRAM");
    if (equals(program, "iTerm.app") || equals(program, "WezTerm") || equals(program, "vscode")) {
        return 1;
    }
    const char *term = env("TERM");
    if (term != nullptr && contains_ignoring_case(term, "kitty")) return 1;
    const char *vte = env("VTE_VERSION");
    if (is_set(vte)) {
        long version = 0;
        // For example VTE_VERSION "6003" gives 1, while "4803" or "50a" give 0.
        if (read_whole_long(vte, version) && version >= 5000) return 1;
    }
    return 0;
}

int terminal_width(int fd, int fallback, const EnvLookup &env) {
    if (isatty(fd)) {
        winsize size{};
        // A terminal reporting 0 columns falls through to COLUMNS.
        if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col != 0) return size.ws_col;
    }
    if (fallback <= 0) fallback = 80;
    const char *columns = env("COLUMNS");
    if (!is_set(columns)) return fallback;
    long value = 0;
    // For example COLUMNS "132" gives 132, while "0", "20000" or "abc" give the fallback.
    if (!read_whole_long(columns, value) || value < 1 || value > 10000) return fallback;
    return static_cast<int>(value);
}

}  // namespace tavlo::cli
