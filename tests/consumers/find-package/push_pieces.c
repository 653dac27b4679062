/* A program built against an installed tavlo through its CMake package
 * (find_package(tavlo CONFIG), target tavlo::tavlo). Pushes "# Hi" one byte
 * at a time into a string and checks the bytes. */
#include <stdio.h>
#include <string.h>

#include <tavlo.h>

struct Text {
    char bytes[256];
    size_t length;
};

static int append(void *user, const void *bytes, size_t length) {
    struct Text *text = user;
    if (length > sizeof text->bytes - 1 - text->length) return 1;
    memcpy(text->bytes + text->length, bytes, length);
    text->length += length;
    text->bytes[text->length] = '\0';
    return 0;
}

int main(void) {
    const char *expected = "\033[1;32m# \033[0m\033[1;32mHi\033[0m\n";
    const char *markdown = "# Hi";
    struct Text text = {{0}, 0};
    Sink sink = {&text, append};
    Renderer *renderer = NULL;
    PushParser *parser = NULL;
    if (create_renderer(FORMAT_ANSI, NULL, &renderer) != STATUS_OK) {
        fputs("create_renderer failed\n", stderr);
        return 1;
    }
    Status status = create_push_parser(renderer, &sink, &parser);
    for (size_t i = 0; status == STATUS_OK && markdown[i] != '\0'; ++i) {
        status = parser->feed(parser, markdown + i, 1);
    }
    if (status == STATUS_OK) status = parser->end(parser);
    int ok = status == STATUS_OK && strcmp(text.bytes, expected) == 0;
    if (!ok) fprintf(stderr, "push: %s (%s)\n", status_name(status), renderer->last_error(renderer));
    if (parser) parser->destroy(parser);
    renderer->destroy(renderer);
    return ok ? 0 : 1;
}
