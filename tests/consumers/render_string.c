/* A program built against an installed tavlo through pkg-config:
 *   cc render_string.c $(pkg-config --cflags --libs tavlo)
 * Renders "# Hi" with render_cstr and checks the bytes. */
#include <stdio.h>
#include <string.h>

#include <tavlo.h>

int main(void) {
    const char *expected = "\033[1;32m# \033[0m\033[1;32mHi\033[0m\n";
    Renderer *renderer = NULL;
    if (create_renderer(FORMAT_ANSI, NULL, &renderer) != STATUS_OK) {
        fputs("create_renderer failed\n", stderr);
        return 1;
    }
    char *out = NULL;
    const Status status = renderer->render_cstr(renderer, "# Hi", &out);
    int ok = status == STATUS_OK && strcmp(out, expected) == 0;
    if (!ok) {
        fprintf(stderr, "render_cstr: %s (%s)\n", status_name(status), renderer->last_error(renderer));
    }
    renderer->free_string(renderer, out);
    renderer->destroy(renderer);
    return ok ? 0 : 1;
}
