// User defaults: option lines read before the command line, which wins.
#pragma once

#include <optional>
#include <string>

#include "command_line.h"
#include "terminal_probe.h"

namespace tavlo::cli {

// $XDG_CONFIG_HOME/tavlo/config (an absolute XDG_CONFIG_HOME), else
// $HOME/.config/tavlo/config; nothing when neither variable is usable.
std::optional<std::string> config_path(const EnvLookup &env = process_env);

// True when the command line asks to skip the configuration file:
// --no-config (or an unambiguous abbreviation) before any "--".
bool skips_config(int argc, char **argv);

// Applies the file at `path` to `settings`. Each line is blank, a comment
// starting with '#', or "name = value" / "name" with a long option's name;
// a flag takes on/off (yes/no, true/false). A missing file is no error.
// Returns the exit status when the run ends here: an unreadable file, or a
// bad line, reported on streams.err with the file and line.
std::optional<int> apply_config_file(const std::string &path, Settings &settings, const Streams &streams);

}  // namespace tavlo::cli
