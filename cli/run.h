// One run of the tool, from the command line to the exit status.
#pragma once

#include "command_line.h"

namespace tavlo::cli {

// Runs the tool and returns its exit status (0, 1 or 2). argv is permuted.
// `streams` stand for standard input, output and error.
int run(int argc, char **argv, const Streams &streams = Streams{});

// The format inferred from an output path: true for a last extension of
// ".html" or ".htm", compared ASCII case-insensitively.
bool path_implies_html(const char *path);

}  // namespace tavlo::cli
