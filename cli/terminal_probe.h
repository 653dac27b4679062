// Guesses about the terminal: OSC 8 hyperlink support and the column count.
#pragma once

#include <functional>

namespace tavlo::cli {

// Looks an environment variable up; nullptr when it is unset.
using EnvLookup = std::function<const char *(const char *name)>;

// The process environment.
const char *process_env(const char *name);

// 1 when the terminal is believed to understand OSC 8 hyperlinks, else 0.
int detect_osc8(const EnvLookup &env = process_env);

// The column count of the terminal on `fd`; when that is not a terminal or
// reports no columns, COLUMNS (1..10000), else the fallback (80 when the
// fallback is not positive).
int terminal_width(int fd, int fallback, const EnvLookup &env = process_env);

}  // namespace tavlo::cli
