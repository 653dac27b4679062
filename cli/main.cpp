/*
 * Prepares the standard descriptors and stop-signal handling, runs the tool, then calls
 * die_of_stop_signal before returning the status.
 */
#include "run.h"
#include "stop_signals.h"

int main(int argc, char **argv) {
    tavlo::cli::open_missing_standard_descriptors();
    tavlo::cli::catch_stop_signals();
    const int status = tavlo::cli::run(argc, argv);
    tavlo::cli::die_of_stop_signal();
    return status;
}
