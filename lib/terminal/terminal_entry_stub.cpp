// Temporary entry points until the terminal renderer lands.
#include "core/render_state.h"

namespace tavlo {

int render_token(RenderState &, const token &, const Sink *) { return 0; }
int terminal_finish(RenderState &, const Sink *) { return 0; }
void terminal_reset_document(RenderState &) {}
void terminal_release(RenderState &) {}

}  // namespace tavlo
