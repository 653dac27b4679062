/*
 * tavlo: streaming Markdown renderer (terminal text and HTML).
 *
 * Public C interface. Every operation returns a Status and leaves a message
 * in its object's last-error text. Objects are handles holding a table of
 * operations followed by a pointer to a private state block.
 */
#ifndef TAVLO_H
#define TAVLO_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TAVLO_VERSION "0.4.0"

/* The functions a shared libtavlo exports; everything else stays hidden. */
#if defined(__GNUC__)
#define TAVLO_API __attribute__((visibility("default")))
#else
#define TAVLO_API
#endif

/* ---- Status codes ------------------------------------------------------ */

typedef int32_t Status;

enum {
    STATUS_OK = 0,
    STATUS_INVALID_ARGUMENT = 1,
    STATUS_OUT_OF_MEMORY = 2,
    STATUS_IO_ERROR = 3,
    STATUS_PARSE_ERROR = 4
};

/* "ok", "invalid argument", "out of memory", "io error", "parse error",
 * or "unknown status" for any other value. Never fails. */
TAVLO_API const char *status_name(Status status);

/* ---- Memory hooks ------------------------------------------------------ */

/* All fields optional: missing ones fall back to malloc/realloc/free.
 * release always receives the block's size. */
typedef struct AllocatorHooks {
    void *user;
    void *(*allocate)(void *user, size_t size);
    void *(*reallocate)(void *user, void *block, size_t old_size, size_t new_size);
    void (*release)(void *user, void *block, size_t size);
} AllocatorHooks;

/* ---- Callback records -------------------------------------------------- */

/* write returns 0 on success, anything else on failure. */
typedef struct Sink {
    void *user;
    int (*write)(void *user, const void *bytes, size_t length);
} Sink;

/* read returns the number of bytes placed in buffer (at most capacity).
 * 0 means end of input when *error is left 0, failure when the source
 * stores a non-zero error number in *error. */
typedef struct Source {
    void *user;
    size_t (*read)(void *user, void *buffer, size_t capacity, int *error);
} Source;

/* Called after every emission of the terminal renderer with the same bytes;
 * format is 0 (ANSI) or 1 (HTML). Returns 0 on success. */
typedef struct TraceHook {
    void *user;
    int (*emit)(void *user, int format, const void *bytes, size_t length);
} TraceHook;

/* ---- Configuration ----------------------------------------------------- */

enum { FONT_FORMAT_NONE = 0, FONT_FORMAT_WOFF2 = 1, FONT_FORMAT_TRUETYPE = 2 };

/* A font face held in memory (data and size), or read through a reader
 * when data or size is absent. read returns the number of bytes read, 0 at
 * the end (with *error set on failure). */
typedef struct FontFace {
    int32_t format;
    const void *data;
    size_t size;
    void *reader_user;
    size_t (*read)(void *user, size_t offset, void *buffer, size_t capacity, int *error);
} FontFace;

typedef struct FontSet {
    const char *family; /* empty or NULL: no fonts */
    FontFace upright_face;
    FontFace italic_face;
} FontSet;

enum { FORMAT_ANSI = 0, FORMAT_HTML = 1 };
enum { TABLE_BUFFER_FULL = 0, TABLE_BUFFER_ROW = 1 };
enum { TABLE_WIRE_LINE = 0, TABLE_WIRE_ASCII = 1, TABLE_WIRE_SPACE = 2 };
/* The widest HTML content column, in ch: wider than any screen shows. */
enum { HTML_CONTENT_WIDTH_MAX = 1000 };

/* A zero-filled record means "all defaults". */
typedef struct RendererOptions {
    int32_t width;              /* below 1 becomes 80 */
    int32_t margin_left;        /* ANSI; negative is invalid */
    int32_t margin_right;       /* ANSI; negative is invalid */
    int32_t boring;             /* no escape sequences / neutral HTML colours */
    int32_t osc8;               /* OSC 8 hyperlinks */
    const char *theme;          /* NULL or "" means "default" */
    double html_content_width;  /* in ch; not above 0 becomes 96.0, above
                                   HTML_CONTENT_WIDTH_MAX becomes that */
    FontSet fonts;
    int32_t table_buffer;       /* TABLE_BUFFER_* */
    int32_t table_wire;         /* TABLE_WIRE_* */

    /* Scratch (emission) buffer settings. */
    void *scratch_buffer;       /* caller-supplied buffer, or NULL */
    size_t scratch_capacity;    /* its capacity */
    size_t scratch_initial;     /* 0 means 128 */
    size_t scratch_maximum;     /* 0 means 8192 */
    int32_t scratch_fixed;      /* the caller's buffer must never be replaced */
    int32_t scratch_owned;      /* the caller's buffer came from `allocator` */

    /* Block pool limits; 0 means 262144 and 8192. */
    size_t pool_max_cached;
    size_t pool_max_block;

    TraceHook trace;
    AllocatorHooks allocator;

    /* Opt-in Markdown beyond the default dialect (0: off): "~~~" fences,
     * images and badges, setext underlines, HTML comments, link reference
     * definitions and reference links, footnotes. Off, every output stays
     * as without it. */
    int32_t extended;
} RendererOptions;

/* Fills *options with the library defaults (all fields zero except
 * width 80, html_content_width 96.0 and theme "default"). */
TAVLO_API void renderer_options_defaults(RendererOptions *options);

/* ---- Tokens ------------------------------------------------------------ */

enum {
    TOKEN_TEXT = 0,
    TOKEN_SPACE = 1,
    TOKEN_LINE_BREAK = 2,
    TOKEN_PARAGRAPH_END = 3,
    TOKEN_HEADING_START = 4,
    TOKEN_HEADING_END = 5,
    TOKEN_QUOTE_START = 6,
    TOKEN_QUOTE_END = 7,
    TOKEN_LIST_ITEM = 8,
    TOKEN_ITEM_END = 9,
    TOKEN_TASK_OPEN = 10,
    TOKEN_TASK_DONE = 11,
    TOKEN_CODE_START = 12, /* no text, except where the library's own parsing
                              drives a renderer that colours code
                              (set_code_highlight): then a code fence's
                              start carries the fence's info string */
    TOKEN_CODE_END = 13,
    TOKEN_CODE_TEXT = 14,
    TOKEN_RULE = 15,
    TOKEN_DOCUMENT_END = 16,
    TOKEN_CHART = 17,
    /* A line of paragraph text ended without a hard break (a paragraph line
     * or an item's continuation line outside quotes). No text, param 0. It
     * marks the line's last word as complete so a renderer can show it
     * before the next line arrives; it ends nothing and may be ignored. The
     * soft break itself still follows as a TOKEN_SPACE " " just before the
     * next line's first text. (Quote, heading and list-item lines end with
     * their own tokens.) */
    TOKEN_SOFT_LINE_END = 18,
    /* Only with RendererOptions.extended: a link reference definition line
     * ("[label]: destination"). text is the label followed by the
     * destination, param the label's length. The line ends like a line with
     * a hard break (a TOKEN_LINE_BREAK follows). */
    TOKEN_LINK_DEFINITION = 19
};

/* Chart descriptor bits (param of TOKEN_CHART). */
enum {
    CHART_KIND_MASK = 0xFF,
    CHART_KIND_HORIZONTAL = 1,
    CHART_KIND_VERTICAL = 2,
    CHART_KIND_TILES = 3,
    CHART_SORT_ASCENDING = 1 << 8,
    CHART_SORT_DESCENDING = 1 << 9,
    CHART_COLOURS_OFF = 1 << 10
};

/* The parser-to-renderer record. text is not NUL-terminated and is valid
 * only for the duration of the write_token call. */
typedef struct token {
    int32_t kind;
    const char *text;
    uint64_t length;
    int32_t param;
} token;

/* ---- Renderer ---------------------------------------------------------- */

typedef struct Renderer Renderer;
struct InstanceState;

struct Renderer {
    Status (*write_token)(Renderer *renderer, const token *tok, const Sink *sink);
    Status (*finish)(Renderer *renderer, const Sink *sink);
    Status (*render)(Renderer *renderer, const Source *source, const Sink *sink);
    Status (*render_cstr)(Renderer *renderer, const char *markdown, char **out);
    const char *(*last_error)(Renderer *renderer);
    void (*destroy)(Renderer *renderer);
    void (*free_string)(Renderer *renderer, char *text);
    struct InstanceState *state;
};

/* format: FORMAT_ANSI or FORMAT_HTML. options may be NULL (defaults). */
TAVLO_API Status create_renderer(int32_t format, const RendererOptions *options, Renderer **out);

/* HTML renderers only; NULL removes the title. */
TAVLO_API Status set_html_title(Renderer *renderer, const char *title);

/* Colouring of fenced code by language (off by default). With on non-zero,
 * a fenced code block whose info string names a known language (python,
 * py, js, ts, sh, bash, c++, rs, go, json, yaml, sql, diff, html, ...) is
 * coloured token by token in the theme's colours, each line as its line
 * feed arrives, from the state the block's earlier lines left; other code
 * is drawn as before. Boring output is never coloured. Takes effect from
 * the next code block. A library built without the colouring engine
 * refuses on = 1 with STATUS_INVALID_ARGUMENT; code_highlight_built_in
 * tells beforehand. */
TAVLO_API Status set_code_highlight(Renderer *renderer, int32_t on);
/* 1 when this library can colour code by language, else 0. */
TAVLO_API int32_t code_highlight_built_in(void);

/* Starts a document (writes the HTML head for HTML). Optional for ANSI. */
TAVLO_API Status begin(Renderer *renderer, const Sink *sink);

/* ---- Parser ------------------------------------------------------------ */

typedef struct Parser Parser;
struct ParserState;

struct Parser {
    Status (*parse)(Parser *parser, const Source *source, Renderer *renderer, const Sink *sink);
    const char *(*last_error)(Parser *parser);
    void (*destroy)(Parser *parser);
    struct ParserState *state;
};

/* Creates a parser whose memory comes from options->allocator (the
 * renderer passes its normalised options). options may be NULL. */
TAVLO_API Status create_parser(const RendererOptions *options, Parser **out);

/* ---- Push parser ------------------------------------------------------- */

/* For callers that receive the document in pieces (a network stream, a
 * program's output): instead of handing `render` a Source, create a push
 * parser for a renderer and a sink, feed it the document's bytes in order,
 * in ranges of any size, and end it. The output is byte for byte what
 * `render` writes for the same bytes, however they were split, and every
 * block leaves as soon as a feed decides it.
 *
 * The push parser owns the renderer's document until it ends: creating it
 * starts a document as `render` does (a reset, then `begin`), `end` runs the
 * end of input and `finish`. Its memory comes from the renderer, so destroy
 * it before the renderer. After a failed feed or end, and after a
 * successful end, feed and end are refused with STATUS_INVALID_ARGUMENT and
 * a message. A failure's message is readable from both the push parser's
 * and the renderer's last_error. */
typedef struct PushParser PushParser;
struct PushParserState;

struct PushParser {
    Status (*feed)(PushParser *parser, const void *bytes, size_t length);
    Status (*end)(PushParser *parser);
    const char *(*last_error)(PushParser *parser);
    void (*destroy)(PushParser *parser);
    struct PushParserState *state;
};

/* The sink record is copied; its user pointer must stay valid until the
 * push parser is destroyed. On failure *out is NULL and the message is the
 * renderer's last error. */
TAVLO_API Status create_push_parser(Renderer *renderer, const Sink *sink, PushParser **out);

#ifdef __cplusplus
}
#endif

#endif /* TAVLO_H */
