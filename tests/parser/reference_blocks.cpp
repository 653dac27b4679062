/*
 * Finds where the cmark program and this library's parser place code blocks in a document, and
 * explains where they disagree. reference_view runs cmark on a temporary copy and files each code
 * block line under its source line as opening fence, code or closing fence, with its block number
 * and the list items around it. library_view feeds the parser one line at a time while
 * CodeLineTagger files the code tokens the same way, and a terminal renderer reports where tables
 * are drawn. compare_views groups differing lines into regions. classify_regions ties each region
 * to a known difference, by a test or by rewriting the source and rerunning cmark.
 */
#include "reference_blocks.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "parser/block_parser.h"
#include "parser/front_matter.h"
#include "recording_renderer.h"
#include "renderer/parse_run.h"
#include "renderer/parser_state.h"
#include "renderer/table_drawers.h"
#include "tavlo.h"

namespace tavlo::test {

// Splits on '\n' and drops every '\r', so "a\r\nb" gives "a" and "b". A last line without a
// newline is kept, but no empty line is added after a final newline: "a\n" gives one line, and the
// empty string gives none.
std::vector<std::string> source_lines(std::string_view document) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : document) {
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// ---- The reference parser ----------------------------------------------

std::string reference_program() {
    // Returns the first executable named cmark found in a PATH directory, or an empty string when
    // there is none. An unset PATH falls back to /usr/bin:/bin, and an empty PATH entry stands for
    // the current directory.
    const char *path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        const std::string candidate = (dir.empty() ? "." : dir) + "/cmark";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

namespace {

// Wraps the text in single quotes for the shell. Each quote inside becomes '\'' (close the quote,
// an escaped quote, reopen), so it's turns into 'it'\''s'.
std::string shell_quoted(const std::string &text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The output of `command`, or nothing when it does not exit with 0.
std::optional<std::string> command_output(const std::string &command) {
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string out;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    if (pclose(pipe) != 0) return std::nullopt;
    return out;
}

// cmark's XML escapes only these five characters (a control character
// comes out as U+FFFD).
std::string xml_unescaped(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only an '&' is looked up. An entity that is not in the table, or a lone '&', is copied
        // unchanged.
        const auto named = text[i] != '&' ? std::end(kNamed)
                                          : std::find_if(std::begin(kNamed), std::end(kNamed), [&](const auto &entry) {
                                                return text.substr(i).starts_with(entry.first);
                                            });
        if (named == std::end(kNamed)) {
            out += text[i];
            continue;
        }
        out += named->second;
        // Skips the rest of the entity, and the loop's own increment moves past its last byte, so
        // "&lt;b" gives "<b".
        i += named->first.size() - 1;
    }
    return out;
}

// The key carries a leading blank and the trailing =", so "info" cannot match the tail of a longer
// attribute name. A missing attribute gives an empty string. A value runs to the next quote and is
// then unescaped.
std::string attribute(std::string_view tag, std::string_view name) {
    std::string key = " ";
    key += name;
    key += "=\"";
    const std::size_t at = tag.find(key);
    if (at == std::string_view::npos) return {};
    const std::size_t start = at + key.size();
    return xml_unescaped(tag.substr(start, tag.find('"', start) - start));
}

// "12:3-14:0": 1-based lines and columns. A block that ends at column 0
// ended with the line before.
struct SourcePos {
    // All three fields are 0-based once source_pos has converted them.
    std::size_t first_line = 0, first_column = 0, last_line = 0;
};

SourcePos source_pos(std::string_view tag) {
    const std::string text = attribute(tag, "sourcepos");
    unsigned long l1 = 1, c1 = 1, l2 = 1, c2 = 1;
    std::sscanf(text.c_str(), "%lu:%lu-%lu:%lu", &l1, &c1, &l2, &c2);
    SourcePos pos{l1 - 1, c1 - 1, l2 - 1};
    if (c2 == 0 && pos.last_line > pos.first_line) --pos.last_line;
    return pos;
}

// Splits a code literal into lines, without the empty line after its final newline: "a\n\n" gives
// "a" and "".
std::vector<std::string> literal_lines(std::string_view literal) {
    std::vector<std::string> lines;
    while (!literal.empty()) {
        const std::size_t end = literal.find('\n');
        lines.emplace_back(literal.substr(0, end));
        literal = end == std::string_view::npos ? std::string_view() : literal.substr(end + 1);
    }
    return lines;
}

// No indentation is skipped, so callers pass the text from the block's own column onward.
bool starts_fence(std::string_view text, char fence) {
    return text.size() >= 3 && text[0] == fence && text[1] == fence && text[2] == fence;
}

// Files one cmark code block under view.lines. When the block is fenced, its first line gets an
// opening fence; its code lines follow, and a closing fence comes last when cmark's range reaches
// past them. items is the number of list items open around the block.
void add_reference_block(ReferenceView &view, const std::vector<std::string> &source, std::string_view tag,
                         std::string_view literal, int items) {
    const SourcePos pos = source_pos(tag);
    const std::vector<std::string> code = literal_lines(literal);
    ReferenceBlock block;
    block.column = pos.first_column;
    block.info = attribute(tag, "info");
    const std::string_view start = pos.first_line < source.size() && pos.first_column <= source[pos.first_line].size()
                                       ? std::string_view(source[pos.first_line]).substr(pos.first_column)
                                       : std::string_view();
    // An indented block may begin with a fence-like line; then that line
    // is its first code line.
    const bool fence_like = starts_fence(start, '`') || starts_fence(start, '~');
    // A block with an info string is fenced. So is a block whose first line looks like a fence but
    // is not its first code line, which covers an empty fenced block with no info.
    block.fenced = !block.info.empty() || (fence_like && (code.empty() || code.front() != start));
    // The fence character comes from the source line. When that line could not be read, a backtick
    // is assumed.
    block.fence_char = block.fenced ? start.empty() ? '`' : start.front() : 0;
    // Filed lines refer to the block by its index in view.blocks.
    const int id = static_cast<int>(view.blocks.size());
    std::size_t line = pos.first_line;
    // Lines past the end of view.lines are dropped.
    auto set = [&](std::size_t at, CodeRole role, std::string text) {
        if (at < view.lines.size()) view.lines[at] = CodeLine{role, id, std::move(text), items};
    };
    if (block.fenced) set(line++, CodeRole::open_fence, {});
    for (const std::string &text : code) set(line++, CodeRole::code, text);
    block.lines = {pos.first_line, line > pos.first_line ? line - 1 : line};
    if (block.fenced && pos.last_line >= line) {
        set(line, CodeRole::close_fence, {});
        block.lines.last = line;
    }
    view.blocks.push_back(std::move(block));
}

}  // namespace

// Runs cmark on the document and files its code blocks by source line. Nothing is returned when
// the temporary file cannot be made or written, or when cmark does not exit with 0.
std::optional<ReferenceView> reference_view(const std::string &program, std::string_view document,
                                            std::size_t line_count) {
    // cmark takes a lone carriage return for a line end; this parser drops
    // carriage returns. Both see the document without them.
    std::string plain;
    for (const char c : document) {
        if (c != '\r') plain += c;
    }
    const std::vector<std::string> source = source_lines(plain);
    // mkstemp replaces the XXXXXX in path in place and opens the file. The file is removed again
    // whatever cmark did.
    std::string path = (std::filesystem::temp_directory_path() / "tavlo-reference-XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) return std::nullopt;
    // A short write counts as a failure, and cmark is then not run.
    const bool written = write(fd, plain.data(), plain.size()) == static_cast<ssize_t>(plain.size());
    close(fd);
    std::optional<std::string> xml;
    if (written) xml = command_output(shell_quoted(program) + " -t xml --sourcepos " + shell_quoted(path));
    std::remove(path.c_str());
    if (!xml) return std::nullopt;

    ReferenceView view;
    // There is one slot more than there are source lines, so a position one past the last line
    // still has a place.
    view.lines.resize(line_count + 1);
    view.covered.resize(line_count + 1);
    std::size_t at = 0;
    int items = 0;  // list items open at this point
    // Walks the XML from tag to tag without a parser. This works because text between tags never
    // holds a raw '<' or '>': cmark escapes both.
    while ((at = xml->find('<', at)) != std::string::npos) {
        const std::size_t close = xml->find('>', at);
        if (close == std::string::npos) break;
        const std::string_view tag(xml->data() + at, close - at + 1);
        at = close + 1;
        const bool closing = tag.starts_with("</");
        const std::size_t name_start = closing ? 2 : 1;
        // The element name runs to the first blank, '/' or '>'.
        const std::string_view name = tag.substr(name_start, tag.find_first_of(" />", name_start) - name_start);
        // items counts the <item> elements open at this point. A self-closing <item/> opens
        // nothing.
        if (name == "item") items += closing ? -1 : tag.ends_with("/>") ? 0 : 1;
        if (closing) continue;
        // Only leaf blocks mark their lines as covered. rewrite_link_definitions treats a line
        // that no leaf covers as one that yields no block.
        const bool leaf = name == "code_block" || name == "html_block" || name == "heading" ||
                          name == "paragraph" || name == "thematic_break";
        if (!leaf) continue;
        const SourcePos pos = source_pos(tag);
        for (std::size_t line = pos.first_line; line <= pos.last_line && line < view.covered.size(); ++line) {
            view.covered[line] = true;
        }
        if (name == "html_block") {
            ReferenceBlock block;
            block.lines = {pos.first_line, pos.last_line};
            block.column = pos.first_column;
            view.html_blocks.push_back(block);
        }
        // A heading that spans more than one line can only be a setext heading.
        if (name == "heading" && pos.last_line > pos.first_line) {
            view.setext_headings.push_back({pos.first_line, pos.last_line});
        }
        if (name == "code_block") {
            std::string_view literal;
            // The literal is the text up to </code_block>, and scanning resumes at that closing
            // tag, so code text is never read as tags. A self-closing code block has an empty
            // literal.
            if (!tag.ends_with("/>")) {
                const std::size_t end = xml->find("</code_block>", at);
                literal = std::string_view(*xml).substr(at, end - at);
                at = end;
            }
            add_reference_block(view, source, tag, xml_unescaped(literal), items);
        }
    }
    return view;
}

// ---- This library's parser ---------------------------------------------

namespace {

// A renderer that files the code lines of the token stream under the
// source lines they come from.
class CodeLineTagger {
public:
    // The Renderer sits first in Handle, so write_token_hook reaches the tagger through
    // handle_.self. finish does nothing.
    explicit CodeLineTagger(LibraryView &view) : view_(view) {
        handle_.renderer = Renderer{};
        handle_.renderer.write_token = &write_token_hook;
        handle_.renderer.finish = [](Renderer *, const Sink *) -> Status { return STATUS_OK; };
        handle_.self = this;
    }
    Renderer *renderer() { return &handle_.renderer; }
    // library_view advances line before it feeds each further source line, and every filed
    // position is read from it.
    std::size_t line = 0;  // the source line being fed

    // Called after parse_end. A code line or block still open when input ran out is filed as on
    // TOKEN_CODE_END, but without a closing fence.
    void end_of_input() {
        if (in_code_ && line_open_) end_code_line();
        if (in_code_ && !has_lines_) mark(block_start_, CodeRole::open_fence, {});
    }

private:
    struct Handle {
        Renderer renderer;
        CodeLineTagger *self;
    };

    static Status write_token_hook(Renderer *renderer, const token *tok, const Sink *) {
        reinterpret_cast<Handle *>(renderer)->self->take(*tok);
        return STATUS_OK;
    }

    void mark(std::size_t at, CodeRole role, std::string text) {
        // Positions past the last slot all land in that slot.
        CodeLine &entry = view_.lines[std::min(at, view_.lines.size() - 1)];
        if (entry.role == CodeRole::code && role == CodeRole::code) {
            // Two code lines filed under one source line: keep both, so that
            // the comparison sees the disagreement.
            entry.text += "\n" + text;
            return;
        }
        // Any other filing replaces what the slot held with the current block and its item count.
        entry = CodeLine{role, block_, std::move(text), block_items_};
    }

    // A block's first code line is filed under the line being fed when it
    // arrived, every further one under the next line: a line may arrive
    // late (blank lines inside indented code wait for the line after them).
    void end_code_line() {
        const std::size_t at = has_lines_ ? last_line_ + 1 : line_open_ ? line_at_ : line;
        if (!has_lines_) {
            has_lines_ = true;
            fenced_ = at != block_start_;
            if (fenced_) mark(block_start_, CodeRole::open_fence, {});
        }
        last_line_ = at;
        mark(at, CodeRole::code, std::move(text_));
        text_.clear();
        line_open_ = false;
    }

    void take(const token &tok) {
        // A chart is noted at the line being fed when its token arrives.
        if (tok.kind == TOKEN_CHART) view_.chart_lines.push_back(line);
        // An item's marker is indented by the content indentation of the
        // items it is nested in; one item is open at a time.
        if (tok.kind == TOKEN_LIST_ITEM) {
            // Indentations not less than this marker's belong to items that are no longer open.
            // Markers at 0, then 2, then 0 give levels 1, 2 and 1.
            const std::size_t indent = std::string_view(tok.text, tok.length).find_first_not_of(' ');
            while (!marker_indents_.empty() && marker_indents_.back() >= indent) marker_indents_.pop_back();
            marker_indents_.push_back(indent);
            item_level_ = static_cast<int>(marker_indents_.size());
        }
        if (tok.kind == TOKEN_ITEM_END) item_level_ = 0;
        // A new code block takes the current item level and the next block number, and starts on
        // the line being fed.
        if (tok.kind == TOKEN_CODE_START) {
            block_items_ = item_level_;
            in_code_ = true;
            has_lines_ = false;
            fenced_ = false;
            block_ = static_cast<int>(view_.blocks++);
            block_start_ = line;
            return;
        }
        if (!in_code_) return;
        switch (tok.kind) {
        case TOKEN_CODE_TEXT:
            if (!line_open_) {
                line_open_ = true;
                line_at_ = line;
            }
            text_.append(tok.text, tok.length);
            break;
        case TOKEN_LINE_BREAK:
        case TOKEN_PARAGRAPH_END:
            end_code_line();
            break;
        case TOKEN_CODE_END:
            if (line_open_) end_code_line();
            // A block with no code line still gets an opening fence at its start. Like every
            // fenced block, it then gets a closing fence at the current line; an indented block
            // gets neither.
            if (!has_lines_) mark(block_start_, CodeRole::open_fence, {});
            if (fenced_ || !has_lines_) mark(line, CodeRole::close_fence, {});
            in_code_ = false;
            break;
        default:
            break;
        }
    }

    Handle handle_;
    LibraryView &view_;
    // in_code_ runs from TOKEN_CODE_START to TOKEN_CODE_END. Tokens outside that span only track
    // lists and charts.
    bool in_code_ = false;
    bool has_lines_ = false;
    bool fenced_ = false;
    int block_ = -1;
    std::vector<std::size_t> marker_indents_;  // of the items the last one is nested in, and its own
    int item_level_ = 0;   // items around the open item's content; 0 when none is open
    int block_items_ = 0;  // the same for the code block
    std::size_t block_start_ = 0;
    bool line_open_ = false;
    std::size_t line_at_ = 0;    // where the code line being gathered began
    std::size_t last_line_ = 0;  // where the block's last code line was filed
    std::string text_;
};

std::size_t front_matter_lines(std::string_view document) {
    // Only the first kFrontMatterLimit bytes are scanned. The result is the number of newlines
    // before body_start, which is the number of source lines the front matter takes.
    FrontMatterScan scan{};
    const std::size_t view = std::min(document.size(), kFrontMatterLimit);
    const FrontMatterResult result = test_front_matter(scan, document.data(), view, true);
    if (result.decision != FrontMatter::present) return 0;
    return static_cast<std::size_t>(std::count(document.begin(), document.begin() + result.body_start, '\n'));
}

// The lines of the tables drawn while the given lines were fed: each
// drawing line back over the rows before it.
std::vector<LineRange> table_lines(const std::vector<std::size_t> &drawn_at, std::string_view document) {
    const std::vector<std::string> source = source_lines(document);
    auto row = [&](std::size_t line) { return line < source.size() && source[line].find('|') != std::string::npos; };
    std::vector<LineRange> tables;
    for (const std::size_t end : drawn_at) {
        std::size_t first = end;
        while (first > 0 && row(first - 1)) --first;
        tables.push_back({first, end});
    }
    return tables;
}

}  // namespace

// Feeds the document to this library's parser one source line at a time and returns where its code
// blocks, charts, tables and front matter lie. When the renderer or the parser cannot be made,
// only the front matter count is filled in.
LibraryView library_view(std::string_view document, std::size_t line_count) {
    LibraryView view;
    view.lines.resize(line_count + 1);
    view.front_matter_lines = front_matter_lines(document);
    CodeLineTagger tagger(view);

    // Tables are drawn by this library's terminal renderer only; the tokens
    // go to the tagger, the tables to a terminal renderer whose output
    // tells on which line each table was drawn.
    struct TableWatch {
        // line points at the tagger's line, so a table's output is filed under the line being fed
        // when the table was drawn.
        std::size_t *line;
        std::vector<std::size_t> drawn_at;
    } watch{&tagger.line, {}};
    Sink table_sink{&watch, [](void *user, const void *, size_t) {
                        auto *w = static_cast<TableWatch *>(user);
                        // A drawing writes many times, but its line is kept only once.
                        if (w->drawn_at.empty() || w->drawn_at.back() != *w->line) w->drawn_at.push_back(*w->line);
                        return 0;
                    }};
    RendererOptions options;
    renderer_options_defaults(&options);
    options.boring = 1;
    Renderer *terminal = nullptr;
    Parser *parser = nullptr;
    if (create_renderer(FORMAT_ANSI, &options, &terminal) != STATUS_OK ||
        create_parser(nullptr, &parser) != STATUS_OK) {
        if (terminal != nullptr) terminal->destroy(terminal);
        return view;
    }
    const Sink sink = discard_sink();
    {
        // The parse is driven through ParseRun directly: tokens go to the tagger and tables go to
        // the terminal renderer. The scope ends the run before the parser is destroyed.
        ParseRun run(*parser->state, tagger.renderer(), &sink);
        run.tables.target = table_target(terminal, &table_sink);
        std::size_t start = 0;
        while (start < document.size()) {
            // Each read runs through the next newline or to the end, so "ab\ncd" is fed as "ab\n"
            // and then "cd".
            const std::size_t end = std::min(document.find('\n', start), document.size() - 1) + 1;
            // A failed feed stops feeding, but parse_end is still called.
            if (parse_feed(run, document.data() + start, end - start) != STATUS_OK) break;
            start = end;
            // The line count goes up only when more input follows, so it ends on the index of the
            // last line.
            if (start < document.size()) ++tagger.line;
        }
        parse_end(run);
    }
    tagger.end_of_input();
    parser->destroy(parser);
    terminal->destroy(terminal);
    // Table ranges are worked out after the parse, from the lines recorded during it.
    view.tables = table_lines(watch.drawn_at, document);
    return view;
}

// ---- Comparison ---------------------------------------------------------

namespace {

// True when line i carries on, on the same side, the block filed on the line before it.
bool joins_previous(const std::vector<CodeLine> &lines, std::size_t i) {
    return i > 0 && lines[i].role != CodeRole::none && lines[i - 1].role != CodeRole::none &&
           lines[i - 1].block == lines[i].block;
}

// Two filings differ in role, in code text, in item count, or in whether the line continues the
// block above; the last catches a block cut in two on one side. Lines filed under no block on
// either side agree.
bool line_differs(const Comparison &c, std::size_t i) {
    const CodeLine &a = c.reference.lines[i];
    const CodeLine &b = c.library.lines[i];
    if (a.role != b.role) return true;
    if (a.role == CodeRole::none) return false;
    if (a.role == CodeRole::code && a.text != b.text) return true;
    if (a.items != b.items) return true;
    return joins_previous(c.reference.lines, i) != joins_previous(c.library.lines, i);
}

// Returns the first reference block whose range holds the line, or null.
const ReferenceBlock *reference_block_at(const Comparison &c, std::size_t line) {
    for (const ReferenceBlock &block : c.reference.blocks) {
        if (block.lines.contains(line)) return &block;
    }
    return nullptr;
}

bool any_contains(const std::vector<LineRange> &ranges, std::size_t line) {
    return std::any_of(ranges.begin(), ranges.end(), [&](const LineRange &r) { return r.contains(line); });
}

// Puts a backslash before the byte `expected` at `column` of the line (or
// before its first occurrence when the column does not hold it), which
// makes the construct starting there plain text to cmark.
bool escape_at(std::vector<std::string> &lines, std::size_t line, std::size_t column, char expected) {
    // Fails when the line is out of range or does not hold the byte at all.
    if (line >= lines.size()) return false;
    std::string &text = lines[line];
    if (column >= text.size() || text[column] != expected) column = text.find(expected);
    if (column == std::string::npos) return false;
    text.insert(column, 1, '\\');
    return true;
}

// Quote markers and blanks before a line's content.
std::size_t content_start(std::string_view text) {
    // Blanks, tabs and '>' are skipped in any order, so "> > ===" gives 4.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '>')) ++i;
    return i;
}

bool rewrite_tilde_fences(const ReferenceView &reference, const LibraryView &, std::vector<std::string> &lines) {
    bool changed = false;
    for (const ReferenceBlock &block : reference.blocks) {
        // Only fenced blocks opened by '~' are escaped, at their first line and column.
        if (block.fenced && block.fence_char == '~') changed |= escape_at(lines, block.lines.first, block.column, '~');
    }
    return changed;
}

bool rewrite_html_blocks(const ReferenceView &reference, const LibraryView &, std::vector<std::string> &lines) {
    bool changed = false;
    for (const ReferenceBlock &block : reference.html_blocks) {
        // Each HTML block start gets a backslash before its '<'.
        changed |= escape_at(lines, block.lines.first, block.column, '<');
    }
    return changed;
}

// The underline of a setext heading: the first line after its text that
// holds only "=" or only "-" (cmark's position for such a heading may run
// on over the following lines).
std::optional<std::size_t> setext_underline(const LineRange &heading, const std::vector<std::string> &lines) {
    for (std::size_t line = heading.first + 1; line <= heading.last && line < lines.size(); ++line) {
        const std::string_view text = lines[line];
        const std::size_t at = content_start(text);
        // The line qualifies when, from its content start, it is one run of '=' or '-' followed
        // only by blanks: "  ---  " qualifies, "-- x" does not.
        if (at >= text.size() || (text[at] != '=' && text[at] != '-')) continue;
        const std::size_t end = text.find_first_not_of(text[at], at);
        if (end == std::string_view::npos || text.find_first_not_of(" \t", end) == std::string_view::npos) return line;
    }
    return std::nullopt;
}

// An "=" underline becomes text; a "-" underline a thematic break, which
// is what this dialect makes of it.
bool rewrite_setext_headings(const ReferenceView &reference, const LibraryView &, std::vector<std::string> &lines) {
    bool changed = false;
    for (const LineRange &heading : reference.setext_headings) {
        const std::optional<std::size_t> line = setext_underline(heading, lines);
        if (!line) continue;
        std::string &underline = lines[*line];
        const std::size_t at = content_start(underline);
        // setext_underline has already checked that at lies inside the line.
        if (underline[at] == '=') {
            changed |= escape_at(lines, *line, at, '=');
        } else {
            // "---" becomes "***", which cmark takes as a thematic break rather than an underline.
            std::replace(underline.begin() + static_cast<std::ptrdiff_t>(at), underline.end(), '-', '*');
            changed = true;
        }
    }
    return changed;
}

// "[label]:" on a line that yields no block in cmark.
bool rewrite_link_definitions(const ReferenceView &reference, const LibraryView &, std::vector<std::string> &lines) {
    bool changed = false;
    for (std::size_t line = 0; line < lines.size() && line < reference.covered.size(); ++line) {
        const std::string_view text = lines[line];
        const std::size_t at = content_start(text);
        const std::size_t close = text.find("]:", at);
        // A line qualifies when no cmark leaf block covers it and its content starts with '['
        // followed somewhere by "]:".
        if (!reference.covered[line] && at < text.size() && text[at] == '[' && close != std::string_view::npos) {
            changed |= escape_at(lines, line, at, '[');
        }
    }
    return changed;
}

bool rewrite_front_matter(const ReferenceView &, const LibraryView &library, std::vector<std::string> &lines) {
    bool changed = false;
    // Front matter lines are emptied, not removed, so line numbers stay the same. changed is set
    // only if one of them held text.
    for (std::size_t line = 0; line < library.front_matter_lines && line < lines.size(); ++line) {
        changed |= !lines[line].empty();
        lines[line].clear();
    }
    return changed;
}

}  // namespace

// classify_regions tries these entries in this order, and the first entry that explains a region
// keeps it. An entry either rewrites the source so that cmark sees no such construct, or tests the
// first line of a region.
const std::vector<KnownDifference> &known_differences() {
    static const std::vector<KnownDifference> list = {
        {"tilde fence", "only backtick fences open code blocks; a \"~~~\" line is text", rewrite_tilde_fences, nullptr},
        {"HTML block", "HTML is inline text: lines inside an HTML block are read as Markdown", rewrite_html_blocks,
         nullptr},
        {"setext heading", "an underline of \"=\" is text and one of \"-\" a thematic break, not a heading",
         rewrite_setext_headings, nullptr},
        {"link reference definition", "a \"[label]: destination\" line is paragraph text", rewrite_link_definitions,
         nullptr},
        {"front matter", "a leading front-matter block is dropped, not read as Markdown", rewrite_front_matter, nullptr},
        {"chart fence", "a fence whose info string names a chart kind is drawn as a chart, not as code", nullptr,
         [](const Comparison &c, std::size_t f) {
             // A region is a chart when it starts in a fenced reference block whose info string
             // classify_fence_info accepts, and this library reported a chart on a line of that
             // block.
             const ReferenceBlock *block = reference_block_at(c, f);
             if (block == nullptr || !block->fenced || classify_fence_info(block->info.data(), block->info.size()) == 0) {
                 return false;
             }
             return std::any_of(c.library.chart_lines.begin(), c.library.chart_lines.end(),
                                [&](std::size_t line) { return block->lines.contains(line); });
         }},
        {"pipe table", "rows of a pipe table are drawn as a table wherever they stand", nullptr,
         [](const Comparison &c, std::size_t f) { return any_contains(c.library.tables, f); }},
        {"return to a parent item",
         "the tokens cannot say that a nested item ended and its parent goes on: a block that follows a "
         "nested item in its parent is drawn inside the nested item, in the same list",
         nullptr, [](const Comparison &c, std::size_t f) {
             // Every differing line from here on is the same code in both,
             // only in more items than the reference puts it in, and in one.
             bool any = false;
             // The walk stops at the first line both sides agree on. A mismatch on any line before
             // that rejects the region, and so does a walk that covers no line.
             for (std::size_t i = f; i < c.reference.lines.size() && i < c.library.lines.size() && line_differs(c, i);
                  ++i) {
                 const CodeLine &a = c.reference.lines[i];
                 const CodeLine &b = c.library.lines[i];
                 if (a.role != b.role || a.text != b.text || a.items < 1 || b.items <= a.items) return false;
                 any = true;
             }
             return any;
         }},
    };
    return list;
}

namespace {

std::vector<bool> differing_lines(const Comparison &c) {
    // Only the lines both views have are compared.
    const std::size_t count = std::min(c.reference.lines.size(), c.library.lines.size());
    std::vector<bool> differs(count);
    for (std::size_t i = 0; i < count; ++i) differs[i] = line_differs(c, i);
    return differs;
}

std::string joined(const std::vector<std::string> &lines) {
    std::string out;
    // Every line, the last included, ends in '\n'.
    for (const std::string &line : lines) out += line + "\n";
    return out;
}

}  // namespace

// Turns the differing lines into regions and counts the reference blocks this library reproduces
// unchanged. Every region starts out unexplained, for classify_regions to fill in.
Comparison compare_views(std::vector<std::string> source, ReferenceView reference, LibraryView library) {
    Comparison c{std::move(source), std::move(reference), std::move(library), {}, 0};
    const std::vector<bool> differs = differing_lines(c);
    const std::size_t count = differs.size();
    // A region runs over consecutive differing lines and over the whole of
    // every block (on either side) it touches: one cause, such as a fence
    // that closes elsewhere, shifts everything up to the point where both
    // parsers agree again.
    auto block_end = [&](const std::vector<CodeLine> &lines, std::size_t i) {
        while (i + 1 < count && joins_previous(lines, i + 1)) ++i;
        // i is now the last line, on that side, of the block holding the given line.
        return i;
    };
    for (std::size_t i = 0; i < count;) {
        if (!differs[i]) {
            ++i;
            continue;
        }
        Region region{{i, i}, nullptr};
        for (std::size_t j = i; j <= region.lines.last; ++j) {
            std::size_t reach = std::max(block_end(c.reference.lines, j), block_end(c.library.lines, j));
            while (reach + 1 < count && differs[reach + 1]) ++reach;
            region.lines.last = std::max(region.lines.last, reach);
        }
        // Trailing lines on which both agree are not part of it.
        while (region.lines.last > i && !differs[region.lines.last]) --region.lines.last;
        c.regions.push_back(region);
        // Scanning resumes after the region, so regions never overlap.
        i = region.lines.last + 1;
    }
    // A reference block counts as identical when all its lines agree and this library does not
    // carry the block on past its last line.
    for (const ReferenceBlock &block : c.reference.blocks) {
        bool same = true;
        for (std::size_t i = block.lines.first; i <= block.lines.last && i < count; ++i) same = same && !differs[i];
        const std::size_t after = block.lines.last + 1;
        if (after < count && joins_previous(c.library.lines, after)) same = false;
        if (same) ++c.identical_blocks;
    }
    return c;
}

void classify_regions(Comparison &c, const std::string &program) {
    auto unexplained = [&] {
        return std::any_of(c.regions.begin(), c.regions.end(), [](const Region &r) { return r.known == nullptr; });
    };
    for (const KnownDifference &known : known_differences()) {
        // Stops as soon as every region has an explanation.
        if (!unexplained()) return;
        if (known.applies != nullptr) {
            for (Region &region : c.regions) {
                // A test entry is asked about each unexplained region, at the region's first line.
                if (region.known == nullptr && known.applies(c, region.lines.first)) region.known = &known;
            }
            continue;
        }
        // The counterfactual: rewrite until cmark sees no such construct
        // (a rewrite can uncover another one, as when the line after an
        // escaped HTML block start opens a block itself).
        std::vector<std::string> lines = c.source;
        std::optional<ReferenceView> view = c.reference;
        bool rewritten = false;
        // Runs at most eight rounds, each of which reruns cmark on the rewritten text. The rounds
        // end early when a rewrite changes nothing or cmark fails.
        for (int round = 0; round < 8 && view && known.rewrite(*view, c.library, lines); ++round) {
            rewritten = true;
            // The slot count matches the library view. The rewrites only insert a backslash,
            // change bytes or empty lines, and never add or remove lines, so region line numbers
            // still apply.
            view = reference_view(program, joined(lines), c.library.lines.size() - 1);
        }
        if (!rewritten || !view) continue;
        Comparison counterfactual{lines, std::move(*view), c.library, {}, 0};
        const std::vector<bool> differs = differing_lines(counterfactual);
        for (Region &region : c.regions) {
            if (region.known != nullptr) continue;
            bool cleared = true;
            for (std::size_t i = region.lines.first; i <= region.lines.last && i < differs.size(); ++i) {
                cleared = cleared && !differs[i];
            }
            // A region is explained when none of its lines differ once cmark no longer sees the
            // construct.
            if (cleared) region.known = &known;
        }
    }
}

// Runs both parsers over the document and classifies their disagreements. Nothing is returned when
// cmark cannot be run.
std::optional<Comparison> compare_document(const std::string &program, std::string_view document) {
    std::vector<std::string> source = source_lines(document);
    const std::size_t line_count = source.size();
    std::optional<ReferenceView> reference = reference_view(program, document, line_count);
    if (!reference) return std::nullopt;
    Comparison c = compare_views(std::move(source), std::move(*reference), library_view(document, line_count));
    classify_regions(c, program);
    return c;
}

namespace {

// "code#3", and "@2" after it for a block inside two list items.
std::string role_name(const CodeLine &line) {
    std::string name;
    switch (line.role) {
    case CodeRole::open_fence: name = "open"; break;
    case CodeRole::code: name = "code"; break;
    case CodeRole::close_fence: name = "close"; break;
    // A line filed under no block prints as "-".
    case CodeRole::none: return "-";
    }
    name += '#';
    name += std::to_string(line.block);
    if (line.items > 0) {
        name += '@';
        name += std::to_string(line.items);
    }
    return name;
}

}  // namespace

std::string describe_region(const Comparison &c, const Region &region) {
    std::string out = "lines " + std::to_string(region.lines.first + 1) + "-" + std::to_string(region.lines.last + 1) +
                      (region.known != nullptr ? std::string(" (") + region.known->name + ")" : " (unexplained)") +
                      "\n      cmark      tavlo\n";
    const std::size_t from = region.lines.first >= 2 ? region.lines.first - 2 : 0;
    const std::size_t to = std::min(region.lines.last + 1, region.lines.first + 12);
    for (std::size_t i = from; i <= to && i < c.source.size(); ++i) {
        const CodeLine &a = c.reference.lines[i];
        const CodeLine &b = c.library.lines[i];
        char prefix[64];
        // A '!' after the 1-based line number marks lines inside the region.
        std::snprintf(prefix, sizeof prefix, "%5zu%s %-10s %-10s | ", i + 1, region.lines.contains(i) ? "!" : " ",
                      role_name(a).c_str(), role_name(b).c_str());
        out += prefix + escape_bytes(c.source[i]) + "\n";
        // When both sides hold code that differs, the two texts are printed under the line.
        if (a.role == CodeRole::code && b.role == CodeRole::code && a.text != b.text) {
            out += "         cmark text \"" + escape_bytes(a.text) + "\", tavlo text \"" + escape_bytes(b.text) + "\"\n";
        }
    }
    if (to < region.lines.last) out += "      ... " + std::to_string(region.lines.last - to) + " more lines\n";
    return out;
}

}  // namespace tavlo::test
