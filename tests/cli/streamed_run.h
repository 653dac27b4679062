// Runs the tavlo executable with its standard input fed one piece at a time
// and records what its output pipe holds each time it waits for more.
#pragma once

#include <string>
#include <vector>

#include "subprocess.h"

namespace tavlo_test {

struct PiecewiseRun {
    // shown[i]: everything on the output pipe while the tool waited for
    // input after being given pieces 0 .. i-1 (the last entry: all pieces).
    // Fewer entries when the tool exited early.
    std::vector<std::string> shown;
    ProcessResult result;  // the whole run, input closed after the pieces
};

// Before each piece, and once more before the input is closed, waits until
// the tool blocks reading its empty standard input. A piece should be at
// most 4096 bytes so that one read takes it. `env` is the whole environment.
PiecewiseRun run_tavlo_piecewise(const std::vector<std::string> &args,
                                 const std::vector<std::string> &pieces,
                                 const std::vector<std::string> &env = {});

}  // namespace tavlo_test
