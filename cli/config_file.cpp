/*
 * Reads the user's option file and feeds each line to the command-line parser, so an option means
 * the same in the file as on the command line. apply_config_file reads all lines first, then sorts
 * each name through config_use. Value options go through apply_value at once as "--name=value".
 * Flags are collected and given as "--name" only after the last line. apply_value catches the
 * parser's complaints in a memory stream and reprints their first line with the file and line
 * number, and the first bad line ends the pass with kExitUsage.
 */
#include "config_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "themes/themes.h"

namespace tavlo::cli {

namespace {

// Carriage return counts as blank, so a file with CRLF line ends reads like one with LF, since
// read_lines keeps the '\r'.
constexpr std::string_view kBlanks = " \t\r";

std::string_view trim(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(kBlanks);
    if (begin == std::string_view::npos) return {};
    // The length runs from the first to the last non-blank character: "  ab " gives begin 2 and
    // last 3, so the length is 3 + 1 - 2 = 2.
    return text.substr(begin, text.find_last_not_of(kBlanks) + 1 - begin);
}

// A null value and an empty one are both treated as unset.
bool usable(const char *value) { return value != nullptr && value[0] != '\0'; }

// on/off and their synonyms; nothing for any other word.
std::optional<bool> switch_value(std::string_view word) {
    for (const std::string_view on : {"on", "yes", "true"}) {
        if (word == on) return true;
    }
    for (const std::string_view off : {"off", "no", "false"}) {
        if (word == off) return false;
    }
    return std::nullopt;
}

// A file's lines, each without its line feed.
std::vector<std::string> read_lines(std::FILE *file) {
    // A last line without a line feed is still kept, but a line feed at the very end adds no empty
    // line. A read error ends the loop like end of file, so the caller must check ferror.
    std::vector<std::string> lines;
    std::string line;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// Where a line of the file is reported.
struct LinePlace {
    // Refers to the caller's path string, so a LinePlace must not outlive it.
    const std::string &path;
    std::size_t number;
};

// A word with text before and after it (a message, a path), built by
// appends: g++ 12 at -O3 warns falsely of overlapping copies in a chain of
// "+".
std::string joined(std::string_view before, std::string_view word, std::string_view after) {
    std::string text;
    text.append(before).append(word).append(after);
    return text;
}

// Always returns kExitUsage, so callers can return its result directly.
int bad_line(const Streams &streams, const LinePlace &place, const std::string &message) {
    std::fprintf(streams.err, "tavlo: %s:%zu: %s\n", place.path.c_str(), place.number, message.c_str());
    return kExitUsage;
}

// Gives "--name=value" to the command-line parser, so a value means in the
// file what it means on the command line; its complaint, if any, is told
// with the file and line.
std::optional<int> apply_value(std::string_view name, std::string_view value, Settings &settings,
                               const Streams &streams, const LinePlace &place) {
    // An unknown theme is reported here with its name, before the parser sees the value.
    if (name == "theme" && find_theme(std::string(value).c_str()) == nullptr) {
        return bad_line(streams, place, joined("unknown theme ", value, ""));
    }
    std::string program = "tavlo";
    std::string argument = "--";
    argument.append(name).append("=").append(value);
    // The parser may permute argv, so it gets writable strings and not literals; the null ends the
    // array as in a real argv.
    char *argv[] = {program.data(), argument.data(), nullptr};

    char *complaint = nullptr;
    std::size_t complaint_size = 0;
    // open_memstream gathers whatever the parser prints on err into a growing buffer.
    std::FILE *capture = open_memstream(&complaint, &complaint_size);
    if (capture == nullptr) return bad_line(streams, place, std::strerror(errno));
    const Streams quiet{streams.in, streams.out, capture};
    const std::optional<int> status = parse_command_line(2, argv, settings, quiet);
    // complaint and complaint_size are only final once the stream is closed, so they are read
    // after fclose.
    std::fclose(capture);
    std::string message(complaint != nullptr ? complaint : "", complaint_size);
    std::free(complaint);
    // When the parser accepts the value, there is nothing to report and any captured text is
    // dropped.
    if (!status) return std::nullopt;

    // Only the first line of the parser's output is kept. Its "tavlo: " prefix (7 characters) is
    // removed because bad_line adds its own.
    message = message.substr(0, message.find('\n'));
    if (message.starts_with("tavlo: ")) message.erase(0, 7);
    return bad_line(streams, place, message);
}

}  // namespace

std::optional<std::string> config_path(const EnvLookup &env) {
    const char *config_home = env("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, and the HOME fallback is used.
    if (usable(config_home) && config_home[0] == '/') return joined("", config_home, "/tavlo/config");
    const char *home = env("HOME");
    if (usable(home)) return joined("", home, "/.config/tavlo/config");
    return std::nullopt;
}

bool skips_config(int argc, char **argv) {
    constexpr std::string_view kOption = "--no-config";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Arguments after "--" are positional, so a "--no-config" there does not count.
        if (argument == "--") return false;
        // An argument of at least three characters that starts "--no-config" counts, such as
        // "--no" or "--no-c". "--no-config=x" does not count, since it is longer than the option.
        if (argument.size() > 2 && kOption.starts_with(argument)) return true;
    }
    return false;
}

std::optional<int> apply_config_file(const std::string &path, Settings &settings, const Streams &streams) {
    std::FILE *file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        // A missing file, or a path through something that is not a directory, means there are no
        // user defaults.
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        std::fprintf(streams.err, "tavlo: read config %s: %s\n", path.c_str(), std::strerror(errno));
        return kExitUsage;
    }
    const std::vector<std::string> lines = read_lines(file);
    const bool failed = std::ferror(file) != 0;
    // errno is saved before fclose, which may change it.
    const int error = errno;
    std::fclose(file);
    if (failed) {
        std::fprintf(streams.err, "tavlo: read config %s: %s\n", path.c_str(), std::strerror(error));
        return kExitUsage;
    }

    // Flags are applied after the file is read: a later "off" line takes
    // back an earlier "on".
    std::vector<std::string> flags_on;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        // Line numbers in messages start at 1.
        const LinePlace place{path, index + 1};
        const std::string_view line = trim(lines[index]);
        // Only a '#' as the first non-blank character starts a comment; a later '#' is part of the
        // value.
        if (line.empty() || line.front() == '#') continue;

        const std::size_t equals = line.find('=');
        // Without '=', substr takes the whole line as the name.
        const std::string_view name = trim(line.substr(0, equals));
        const bool has_value = equals != std::string_view::npos;
        const std::string_view value = has_value ? trim(line.substr(equals + 1)) : std::string_view{};
        switch (config_use(name)) {
        case ConfigUse::unknown:
            return bad_line(streams, place, joined("unknown option '", name, "'"));
        case ConfigUse::command_line_only:
            return bad_line(streams, place, joined("option '", name, "' is for the command line only"));
        case ConfigUse::flag: {
            // A bare flag name means on. "name =" with nothing after it reaches switch_value with
            // an empty word and is rejected.
            const std::optional<bool> on = has_value ? switch_value(value) : true;
            if (!on) return bad_line(streams, place, joined("option '", name, "' takes on or off"));
            // Removing any earlier entry first keeps one entry per flag, placed by its last "on"
            // line. Lines a, b, a=off leave only b, and lines a, b, a leave b then a.
            std::erase(flags_on, std::string(name));
            if (*on) flags_on.emplace_back(name);
            break;
        }
        case ConfigUse::value:
            if (!has_value || value.empty()) {
                return bad_line(streams, place, joined("option '", name, "' needs a value"));
            }
            // Value options are applied at once, in file order, so value lines before a bad line
            // have already changed settings.
            if (const auto status = apply_value(name, value, settings, streams, place)) return status;
            break;
        }
    }
    for (const std::string &flag : flags_on) {
        std::string program = "tavlo";
        std::string argument = joined("--", flag, "");
        char *argv[] = {program.data(), argument.data(), nullptr};
        // Flags are parsed with the real streams, so a complaint here carries no file and line.
        if (const auto status = parse_command_line(2, argv, settings, streams)) return status;
    }
    return std::nullopt;
}

}  // namespace tavlo::cli
