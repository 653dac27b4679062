// Test programs colour code with the module built beside the library:
// unlike the tool, they do not live in the folder where the library looks
// for it. A module chosen in the environment is left as it is.
#include <cstdlib>

namespace {

const bool module_chosen = [] {
    setenv("TAVLO_HIGHLIGHT_MODULE", TAVLO_HIGHLIGHT_MODULE_FILE, 0);
    return true;
}();

}  // namespace
