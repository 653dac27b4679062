/*
 * Reduces terminal output to styled text runs, plain text or plain lines, with escape_length as
 * the one scanner all of them share. It measures a CSI sequence up to its final byte, an OSC
 * sequence up to BEL or ESC backslash, and any other ESC pair as two bytes. sgr_runs walks the
 * output keeping the current style string and hyperlink target as state, updating them on each
 * sequence and turning the bytes between sequences into runs. visible_text drops every measured
 * sequence, visible_lines splits that text on line feeds, and show_escapes with PrintTo make runs
 * readable in gtest failure messages.
 */
#include "sgr_runs.h"

#include <cstdio>

namespace tavlo::test {
namespace {

constexpr char kEsc = '\x1b';

// Length of the escape sequence at `pos` (0 when none starts there).
// CSI sequences end at a byte in 0x40..0x7E; OSC sequences end at BEL or
// ESC backslash.
std::size_t escape_length(std::string_view s, std::size_t pos) {
    // A lone ESC at the end yields 0, so callers treat it as text.
    if (pos >= s.size() || s[pos] != kEsc || pos + 1 >= s.size()) return 0;
    if (s[pos + 1] == '[') {
        for (std::size_t i = pos + 2; i < s.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (c >= 0x40 && c <= 0x7e) return i + 1 - pos;
        }
        // An unterminated sequence runs to the end of the output.
        return s.size() - pos;
    }
    if (s[pos + 1] == ']') {
        for (std::size_t i = pos + 2; i < s.size(); ++i) {
            if (s[i] == '\a') return i + 1 - pos;
            if (s[i] == kEsc && i + 1 < s.size() && s[i + 1] == '\\') return i + 2 - pos;
        }
        return s.size() - pos;
    }
    return 2;
}

}  // namespace

std::vector<SgrRun> sgr_runs(std::string_view output) {
    std::vector<SgrRun> runs;
    std::string style;
    std::string link;
    std::size_t pos = 0;
    while (pos < output.size()) {
        std::size_t n = escape_length(output, pos);
        if (n > 0) {
            std::string_view seq = output.substr(pos, n);
            // Only this exact reset clears the style; every other SGR sequence is appended, so two
            // sequences in a row stay two in the style string.
            if (seq == "\x1b[0m") {
                style.clear();
            } else if (seq.size() > 2 && seq[1] == '[' && seq.back() == 'm') {
                style.append(seq);
            } else if (seq.substr(0, 4) == "\x1b]8;") {
                // "\e]8;params;target" + terminator
                std::string_view body = seq.substr(4);
                // A body with no further semicolon leaves the target empty, and an empty target
                // ends the link, as an OSC 8 close does.
                std::size_t semi = body.find(';');
                std::string_view target =
                    semi == std::string_view::npos ? std::string_view{} : body.substr(semi + 1);
                if (!target.empty() && target.back() == '\a') target.remove_suffix(1);
                if (target.size() >= 2 && target.substr(target.size() - 2) == "\x1b\\")
                    target.remove_suffix(2);
                link = std::string(target);
            }
            pos += n;
            continue;
        }
        std::size_t end = pos;
        while (end < output.size() && output[end] != kEsc) ++end;
        // Reached only for an ESC that escape_length measured as 0, which happens only when it is
        // the last byte.
        if (end == pos) {  // a lone ESC at the end
            end = pos + 1;
        }
        std::string_view text = output.substr(pos, end - pos);
        // Text split by sequences that change neither style nor link joins the previous run;
        // "a\e[3mb\e[0mc" gives three runs with styles "", "\e[3m" and "".
        if (!runs.empty() && runs.back().style == style && runs.back().link == link) {
            runs.back().text.append(text);
        } else {
            runs.push_back({style, std::string(text), link});
        }
        pos = end;
    }
    return runs;
}

std::string visible_text(std::string_view output) {
    std::string text;
    std::size_t pos = 0;
    while (pos < output.size()) {
        std::size_t n = escape_length(output, pos);
        if (n > 0) {
            pos += n;
        } else {
            text.push_back(output[pos]);
            ++pos;
        }
    }
    return text;
}

std::vector<std::string> visible_lines(std::string_view output) {
    std::vector<std::string> lines;
    std::string text = visible_text(output);
    std::size_t start = 0;
    // "a\n\nb" gives "a", "" and "b"; a final line feed adds no empty line, and empty input gives
    // no lines.
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            if (start < text.size()) lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

std::string show_escapes(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == 0x1b) {
            out += "\\e";
        } else if (c == '\n') {
            // A line feed is shown as \n and also kept, so multi-line output prints as lines;
            // bytes from 0x80 up pass through unchanged.
            out += "\\n\n";
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

void PrintTo(const SgrRun &run, std::ostream *out) {
    *out << "{style \"" << show_escapes(run.style) << "\", text \"" << show_escapes(run.text)
         << "\"";
    if (!run.link.empty()) *out << ", link \"" << show_escapes(run.link) << "\"";
    *out << "}";
}

}  // namespace tavlo::test
