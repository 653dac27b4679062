/* The yardstick of bench/run: md4c's HTML renderer over one file, written to
 * stdout through one buffer, as cmark's command does. */
#include <md4c-html.h>
#include <stdio.h>
#include <stdlib.h>

static void put(const MD_CHAR *text, MD_SIZE size, void *out) { fwrite(text, 1, size, out); }

int main(int argc, char **argv) {
    FILE *in = argc == 2 ? fopen(argv[1], "rb") : NULL;
    if (!in) return 2;
    size_t capacity = 1 << 20, length = 0, got;
    char *text = malloc(capacity);
    while (text && (got = fread(text + length, 1, capacity - length, in)) > 0) {
        length += got;
        if (length == capacity) text = realloc(text, capacity *= 2);
    }
    fclose(in);
    if (!text) return 2;
    static char buffer[1 << 16];
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    int failed = md_html(text, (MD_SIZE)length, put, stdout, MD_FLAG_TABLES, 0);
    free(text);
    return failed || fflush(stdout) != 0;
}
