/*
 * Renders markdown through a renderer that reads its input in chunks and records its output, then
 * checks and reshapes what comes out. render_page and render_boring_terminal build
 * RendererOptions, and render_with creates the renderer, feeds ChunkSource through chunk_read,
 * collects writes into a Page through record_write and destroys the renderer. markup_fault scans
 * the HTML with a stack of open element names, visible_text strips tags and decodes entities, and
 * words_of splits the result. render_boring_terminal removes OSC sequences from terminal output
 * and shows the decoded destination of any link that link_accepted refuses.
 */
#include "html_harness.h"

#include <algorithm>
#include <cstring>

#include "html/link_check.h"

namespace html_test {
namespace {

// Keeps each write both appended to the page bytes and as its own entry, so tests can see where
// write boundaries fell; it reports 0 on every call.
int record_write(void *user, const void *bytes, size_t length) {
    auto *page = static_cast<Page *>(user);
    std::string piece(static_cast<const char *>(bytes), length);
    page->bytes += piece;
    page->writes.push_back(std::move(piece));
    return 0;
}

// position counts bytes already handed out and only grows; a read_size of 0 means reads are
// bounded by the buffer capacity alone.
struct ChunkSource {
    std::string_view text;
    std::size_t position;
    std::size_t read_size;
};

// Returns 0 once position reaches the end of text. For example, 10 bytes with read_size 3 and a
// large capacity come out as 3, 3, 3, 1 and then 0. The int pointer is ignored.
size_t chunk_read(void *user, void *buffer, size_t capacity, int *) {
    auto *source = static_cast<ChunkSource *>(user);
    std::size_t n = std::min(capacity, source->text.size() - source->position);
    if (source->read_size != 0) n = std::min(n, source->read_size);
    std::memcpy(buffer, source->text.data() + source->position, n);
    source->position += n;
    return n;
}

// Each step runs only while the status so far is STATUS_OK. A failed create returns before
// destroy, since there is no renderer; every other path destroys it exactly once.
Page render_with(int32_t format, RendererOptions &options, std::string_view markdown,
                 const char *title, std::size_t read_size, bool highlight = false) {
    Page page;
    Renderer *renderer = nullptr;
    page.status = create_renderer(format, &options, &renderer);
    if (page.status != STATUS_OK) return page;
    if (highlight) page.status = set_code_highlight(renderer, 1);
    if (title != nullptr && page.status == STATUS_OK) page.status = set_html_title(renderer, title);
    if (page.status == STATUS_OK) {
        ChunkSource chunks{markdown, 0, read_size};
        const Source source{&chunks, chunk_read};
        const Sink sink{&page, record_write};
        page.status = renderer->render(renderer, &source, &sink);
        // The error text is read here, before destroy releases the renderer.
        if (page.status != STATUS_OK) page.error = renderer->last_error(renderer);
    }
    renderer->destroy(renderer);
    return page;
}

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '!';
}

// Entities the writer produces.
constexpr std::string_view kEntities[][2] = {
    {"&#34;", "\""}, {"&amp;", "&"}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"},
};

// Matches only the five entities in the table; at an "&amp;" it sets length to 5 and shown to "&".
// Any other entity, numeric or named, does not match.
bool entity_at(std::string_view text, std::size_t at, std::size_t &length, std::string_view &shown) {
    for (const auto &entity : kEntities) {
        if (text.substr(at).starts_with(entity[0])) {
            length = entity[0].size();
            shown = entity[1];
            return true;
        }
    }
    return false;
}

// Text between tags (or an attribute value): no "<", no ">" and every "&"
// starts a known entity.
std::string text_fault(std::string_view text, std::size_t offset) {
    // offset is added to every reported index so that positions count from the start of the whole
    // page, not from the start of this slice.
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t length = 0;
        std::string_view shown;
        if (text[i] == '<' || text[i] == '>') {
            return "raw '" + std::string(1, text[i]) + "' at " + std::to_string(offset + i);
        }
        if (text[i] == '&' && !entity_at(text, i, length, shown)) {
            return "bare '&' at " + std::to_string(offset + i);
        }
        if (text[i] == '\x1b') return "escape byte at " + std::to_string(offset + i);
    }
    return {};
}

// Only these two names are left off the open stack, so every other element needs a matching
// closing tag.
bool is_void_element(std::string_view name) { return name == "meta" || name == "!doctype"; }

// A hyperlink target with its "%XX" escapes turned back into bytes.
std::string percent_decoded(std::string_view uri) {
    std::string out;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        // A "%" needs at least two characters after it, so "a%20b" becomes "a b". A "%" with fewer
        // than two characters after it is copied as it is.
        if (uri[i] == '%' && i + 2 < uri.size()) {
            out += static_cast<char>(std::stoi(std::string(uri.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += uri[i];
        }
    }
    return out;
}

}  // namespace

Page render_page(std::string_view markdown, const Adjust &adjust, const char *title,
                 std::size_t read_size, bool highlight) {
    RendererOptions options;
    renderer_options_defaults(&options);
    if (adjust) adjust(options);
    return render_with(FORMAT_HTML, options, markdown, title, read_size, highlight);
}

std::string render_boring_terminal(std::string_view markdown) {
    RendererOptions options;
    renderer_options_defaults(&options);
    options.boring = 1;
    options.osc8 = 1;
    // A huge width keeps the renderer from wrapping lines, so the text stays comparable.
    options.width = 100000;
    options.table_wire = TABLE_WIRE_SPACE;
    std::string text = render_with(FORMAT_ANSI, options, markdown, nullptr, 0).bytes;
    // Hyperlinks stay; their sequences are not text. A link the page may not
    // make an anchor shows its destination after its text there, unless the
    // text is the destination itself (an autolink).
    std::string refused;
    std::size_t text_start = 0;
    for (std::size_t at = text.find("\x1b]"); at != std::string::npos; at = text.find("\x1b]", at)) {
        const std::size_t end = text.find("\x1b\\", at);
        const std::string payload =
            text.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        text.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
        if (payload.size() > 3 && payload.starts_with("8;;")) {
            const std::string uri = payload.substr(3);
            refused = tavlo::link_accepted(uri) ? "" : percent_decoded(uri);
            text_start = at;
        } else if (payload == "8;;" && !refused.empty()) {
            if (text.compare(text_start, at - text_start, refused) != 0) {
                const std::string shown = " (" + refused + ")";
                text.insert(at, shown);
                // Steps past the inserted suffix so the next search does not rescan it.
                at += shown.size();
            }
            refused.clear();
        }
    }
    return text;
}

// Takes the text between the main opening tag and the last page trailer, and returns the marker
// "(no body)" when either is missing or they are out of order.
std::string body_of(const std::string &page) {
    constexpr std::string_view kOpen = "<main class=\"tvl-document\">";
    const std::size_t start = page.find(kOpen);
    const std::size_t end = page.rfind("</main>\n</body>\n</html>\n");
    if (start == std::string::npos || end == std::string::npos || end < start) return "(no body)";
    return page.substr(start + kOpen.size(), end - start - kOpen.size());
}

// Returns a description of the first fault found, or an empty string when the markup passes. Names
// pushed on open must be popped by closing tags in reverse order.
std::string markup_fault(std::string_view html) {
    std::vector<std::string> open;
    std::size_t at = 0;
    while (at < html.size()) {
        const std::size_t tag = html.find('<', at);
        const std::string_view text = html.substr(at, tag == std::string_view::npos ? std::string_view::npos : tag - at);
        // Style sheets hold CSS, not markup.
        if (open.empty() || open.back() != "style") {
            if (std::string fault = text_fault(text, at); !fault.empty()) return fault;
        }
        if (tag == std::string_view::npos) break;
        const std::size_t close = html.find('>', tag);
        if (close == std::string_view::npos) return "unclosed tag at " + std::to_string(tag);
        std::string_view inside = html.substr(tag + 1, close - tag - 1);
        const bool closing = inside.starts_with("/");
        if (closing) inside.remove_prefix(1);
        std::size_t name_end = 0;
        while (name_end < inside.size() && is_name_char(inside[name_end])) ++name_end;
        std::string name(inside.substr(0, name_end));
        // Names are lowercased, so </DIV> closes <div>.
        std::transform(name.begin(), name.end(), name.begin(), [](char c) {
            return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        });
        if (name.empty()) return "tag without a name at " + std::to_string(tag);
        // Attributes: name="value" pairs with escaped values.
        std::string_view attributes = inside.substr(name_end);
        while (!closing && !attributes.empty()) {
            while (!attributes.empty() && is_space(attributes[0])) attributes.remove_prefix(1);
            if (attributes.empty()) break;
            std::size_t n = 0;
            while (n < attributes.size() && is_name_char(attributes[n])) ++n;
            if (n == 0) return "bad attribute at " + std::to_string(tag);
            attributes.remove_prefix(n);
            // A name with no "=" after it is accepted as a bare attribute; a value must be
            // double-quoted.
            if (attributes.empty() || attributes[0] != '=') continue;
            if (attributes.size() < 2 || attributes[1] != '"') return "unquoted attribute at " + std::to_string(tag);
            const std::size_t end = attributes.find('"', 2);
            if (end == std::string_view::npos) return "open attribute at " + std::to_string(tag);
            // The position passed is the tag start, so a fault inside an attribute is reported at
            // its tag rather than inside the value.
            if (std::string fault = text_fault(attributes.substr(2, end - 2), tag); !fault.empty()) {
                return "attribute: " + fault;
            }
            attributes.remove_prefix(end + 1);
        }
        if (closing) {
            if (open.empty() || open.back() != name) {
                return "</" + name + "> at " + std::to_string(tag) + " closes " +
                       (open.empty() ? std::string("nothing") : "<" + open.back() + ">");
            }
            open.pop_back();
        } else if (!is_void_element(name)) {
            open.push_back(name);
        }
        at = close + 1;
    }
    // Reports only the innermost element left open.
    if (!open.empty()) return "<" + open.back() + "> never closed";
    return {};
}

// A "<" with no ">" after it ends the scan and drops the rest of the input. Entities outside the
// five known ones pass through as raw text.
std::string visible_text(std::string_view html) {
    std::string text;
    std::size_t at = 0;
    while (at < html.size()) {
        if (html[at] == '<') {
            const std::size_t close = html.find('>', at);
            if (close == std::string_view::npos) break;
            // Table cells and blocks stand apart from their neighbours.
            const std::string_view tag = html.substr(at, close - at);
            // Any tag whose text starts with one of these prefixes adds a space, which also covers
            // other tags beginning with "t", such as "<title".
            for (std::string_view block : {"<t", "</t", "<div", "</div"}) {
                if (tag.starts_with(block)) text += ' ';
            }
            at = close + 1;
            continue;
        }
        std::size_t length = 0;
        std::string_view shown;
        if (html[at] == '&' && entity_at(html, at, length, shown)) {
            text += shown;
            at += length;
            continue;
        }
        text += html[at++];
    }
    return text;
}

// Runs of the four space characters separate words; empty or all-space input gives an empty
// vector.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && is_space(text[at])) ++at;
        std::size_t end = at;
        while (end < text.size() && !is_space(text[end])) ++end;
        if (end > at) words.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

}  // namespace html_test
