#include "run.h"

int main(int argc, char **argv) { return tavlo::cli::run(argc, argv); }
