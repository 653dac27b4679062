/*
 * Turns the program's arguments into Settings with getopt_long, checking each value as it is read
 * and writing any complaint to the error stream in the wording of the GNU tools.
 * parse_command_line returns an exit status when the run should end now (help, version or a bad
 * argument), and nothing when it should go on. Each option overwrites what an earlier one set, so
 * the later one wins, and the operands left after the options become the inputs. The same option
 * table also drives config_use, which tells a configuration reader which names it may set and
 * whether they take a value. The help text comes from kUsageLines, not from the option table.
 */
#include "command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "duration.h"
#include "terminal_probe.h"
#include "themes/themes.h"

namespace tavlo::cli {

namespace {

// Codes for options with no short letter start at 256, above every character value, so they cannot
// collide with a short option in the switch.
enum LongOnly : int {
    kMarginLeft = 256,
    kMarginRight,
    kListThemes,
    kHtmlContentWidth,
    kTableBuffer,
    kTableWire,
    kSimulate,
    kSimulateDelay,
    kTraceWrites,
    kNoConfig,
    kExtended,
    kHighlight,
};

// The leading ":" makes a missing value come back as ':', told apart from
// an unknown option.
constexpr char kShortOptions[] = ":hVHbo:t:T:w:8:S:";

// getopt_long needs the final all-zero entry, and report_long_option and config_use also stop at
// the first null name. A long option that has a short letter returns that letter, so both
// spellings reach the same case.
constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"html", no_argument, nullptr, 'H'},
    {"boring", no_argument, nullptr, 'b'},
    {"output", required_argument, nullptr, 'o'},
    {"theme", required_argument, nullptr, 't'},
    {"title", required_argument, nullptr, 'T'},
    {"width", required_argument, nullptr, 'w'},
    {"margin-left", required_argument, nullptr, kMarginLeft},
    {"margin-right", required_argument, nullptr, kMarginRight},
    {"osc8", required_argument, nullptr, '8'},
    {"list-themes", no_argument, nullptr, kListThemes},
    {"html-content-width", required_argument, nullptr, kHtmlContentWidth},
    {"table-buffer", required_argument, nullptr, kTableBuffer},
    {"table-wire", required_argument, nullptr, kTableWire},
    {"simulate", no_argument, nullptr, kSimulate},
    {"simulate-chunk", required_argument, nullptr, 'S'},
    {"simulate-delay", required_argument, nullptr, kSimulateDelay},
    {"trace-writes", required_argument, nullptr, kTraceWrites},
    {"no-config", no_argument, nullptr, kNoConfig},
    {"extended", no_argument, nullptr, kExtended},
    {"highlight", no_argument, nullptr, kHighlight},
    {nullptr, 0, nullptr, 0},
};

// The upper bound shared by width, both margins and the simulate chunk size.
constexpr long kMaxWidth = 10000;

// print_usage writes these in order after the version line. They are not derived from
// kLongOptions, so a new option needs a line here as well.
constexpr const char *kUsageLines[] = {
    "Usage: tavlo [flags] [input]\n\n",
    "Flags:\n",
    "  -h, --help                 Show help\n",
    "  -V, --version              Show version\n",
    "      --html                 Render HTML\n",
    "  -b, --boring               Boring ANSI output\n",
    "  -o, --output PATH          Output file\n",
    "  -t, --theme NAME           Theme name\n",
    "  -T, --title TITLE          HTML document title\n",
    "  -w, --width WIDTH          ANSI output width\n",
    "      --margin-left N        ANSI left margin in spaces\n",
    "      --margin-right N       ANSI right margin in spaces\n",
    "  -8, --osc8 MODE            OSC8 mode: auto|on|off\n",
    "      --list-themes          List available themes\n",
    "      --html-content-width N HTML content max width in ch\n",
    "      --table-buffer MODE    Table buffering mode: full|row\n",
    "      --table-wire MODE      Table wire mode: line|ascii|space\n",
    "      --simulate             Simulate input streaming with default chunk\n",
    "      --simulate-chunk N     Simulate input streaming with max N bytes per read\n",
    "      --simulate-delay D     Delay duration between simulated reads; implies --simulate\n",
    "      --trace-writes PATH    Write ANSI renderer-emission NDJSON trace to PATH or - for stderr\n",
    "      --no-config            Skip the configuration file\n",
    "      --extended             Render extended Markdown\n",
    "      --highlight            Colour fenced code by the language its info string names\n",
};

// The options a configuration file may set: how documents look, not what
// one run reads, writes or does.
constexpr std::string_view kConfigurable[] = {
    "theme", "width", "margin-left", "margin-right", "osc8",
    "boring", "html-content-width", "table-buffer", "table-wire", "extended", "highlight",
};

// Pairs a word accepted on the command line with the value stored in the renderer options.
struct Mode {
    std::string_view word;
    int value;
};

constexpr Mode kOsc8Modes[] = {{"on", 1}, {"off", 0}};
constexpr Mode kTableBufferModes[] = {{"full", TABLE_BUFFER_FULL}, {"", TABLE_BUFFER_FULL},
                                      {"row", TABLE_BUFFER_ROW}};
constexpr Mode kTableWireModes[] = {{"line", TABLE_WIRE_LINE}, {"", TABLE_WIRE_LINE},
                                    {"ascii", TABLE_WIRE_ASCII}, {"space", TABLE_WIRE_SPACE}};

// A linear search in which the first equal word wins. Matching is exact and case-sensitive, so
// "ON" gives nullopt.
template <std::size_t N>
std::optional<int> find_mode(const Mode (&modes)[N], std::string_view word) {
    for (const Mode &mode : modes) {
        if (mode.word == word) return mode.value;
    }
    return std::nullopt;
}

// A strtod value under the same whole-argument rules, above 0 and at most
// `high`.
std::optional<double> parse_positive_decimal(const char *text, double high) {
    char *end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    // Testing !(value > 0.0) rather than value <= 0.0 also rejects NaN, because every comparison
    // with NaN is false. "inf" fails the upper bound, and trailing text such as "12ch" fails the
    // end check.
    if (end == text || *end != '\0' || errno != 0 || !(value > 0.0) || !(value <= high)) {
        return std::nullopt;
    }
    return value;
}

// Returns kExitUsage so that a case can report and return in one statement. The hint, when given,
// follows in parentheses.
int invalid(const Streams &streams, const char *what, const char *value, const char *hint = nullptr) {
    std::fprintf(streams.err, "tavlo: invalid %s: %s", what, value);
    if (hint != nullptr) std::fprintf(streams.err, " (%s)", hint);
    std::fputc('\n', streams.err);
    return kExitUsage;
}

constexpr const char *kDurationHint =
    "a duration above 0, each number followed by a unit: h, m, s, ms, us or ns; e.g. 250ms or 1m30s";

// What was wrong with the long option `argument` ("--name" or
// "--name=value"), in the words of the GNU tools. `missing_value`: the
// option parser found no value for it.
void report_long_option(std::FILE *err, std::string_view argument, bool missing_value) {
    // Keeps the name without the leading dashes and without any "=value": "--wid=5" gives "wid".
    // With no '=', find gives npos and substr keeps the rest.
    const std::string_view given = argument.substr(2, argument.find('=') - 2);
    const option *found = nullptr;
    int matches = 0;
    for (const option *candidate = kLongOptions; candidate->name != nullptr; ++candidate) {
        const std::string_view name(candidate->name);
        // An exact match ends the search at once, so "html" is not reported as ambiguous with
        // "html-content-width".
        if (name == given) {
            found = candidate;
            matches = 1;
            break;
        }
        // Otherwise prefix matches are counted: "ma" matches margin-left and margin-right, which
        // gives two.
        if (name.starts_with(given)) {
            found = candidate;
            ++matches;
        }
    }
    const int shown = static_cast<int>(given.size());
    if (matches == 0) {
        std::fprintf(err, "tavlo: unrecognized option '--%.*s'\n", shown, given.data());
    } else if (matches > 1) {
        std::fprintf(err, "tavlo: option '--%.*s' is ambiguous; possibilities:", shown, given.data());
        for (const option *candidate = kLongOptions; candidate->name != nullptr; ++candidate) {
            if (std::string_view(candidate->name).starts_with(given)) std::fprintf(err, " '--%s'", candidate->name);
        }
        std::fputc('\n', err);
    } else if (missing_value) {
        std::fprintf(err, "tavlo: option '--%s' requires an argument\n", found->name);
    } else {
        std::fprintf(err, "tavlo: option '--%s' doesn't allow an argument\n", found->name);
    }
}

// Names the option the parser refused (`code`: '?' or ':'), then the usage.
int refuse_option(const Streams &streams, int code, int argc, char **argv) {
    const bool missing_value = code == ':';
    // optind already points past the argument getopt_long just read, so the word before it is the
    // refused one. When the index is out of range, the empty view leads to the short-option
    // wording.
    const int index = optind - 1;
    const std::string_view argument = index > 0 && index < argc ? argv[index] : "";
    if (argument.starts_with("--") && argument.size() > 2) {
        report_long_option(streams.err, argument, missing_value);
    } else if (missing_value) {
        // For a short option, optopt holds the character getopt_long rejected.
        std::fprintf(streams.err, "tavlo: option requires an argument -- '%c'\n", optopt);
    } else {
        std::fprintf(streams.err, "tavlo: invalid option -- '%c'\n", optopt);
    }
    print_usage(streams.err);
    return kExitUsage;
}

}  // namespace

std::optional<long> parse_integer(const char *text, long low, long high) {
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // The whole string must be a base-10 number within range. "12px" stops at 'p' and overflow
    // sets errno to ERANGE; both are rejected.
    if (end == text || *end != '\0' || errno != 0 || value < low || value > high) return std::nullopt;
    return value;
}

ConfigUse config_use(std::string_view name) {
    for (const option *candidate = kLongOptions; candidate->name != nullptr; ++candidate) {
        // The string_view comparison compares characters, not pointers.
        if (candidate->name != name) continue;
        for (const std::string_view configurable : kConfigurable) {
            // Only names found in both lists may come from a configuration file. For example,
            // "boring" is a flag, "width" a value, "output" command-line only, and a name absent
            // from kLongOptions is unknown.
            if (configurable == name) return candidate->has_arg == no_argument ? ConfigUse::flag : ConfigUse::value;
        }
        return ConfigUse::command_line_only;
    }
    return ConfigUse::unknown;
}

std::size_t effective_simulate_chunk(const Settings &settings) {
    // A delay alone still turns on streaming, so a chunk of 0 is replaced by the default. An
    // explicit chunk size is kept.
    if ((settings.simulate || settings.simulate_delay > 0.0) && settings.simulate_chunk == 0) {
        return kDefaultSimulateChunk;
    }
    return settings.simulate_chunk;
}

void print_usage(std::FILE *stream) {
    std::fprintf(stream, "tavlo %s\n", TAVLO_VERSION);
    for (const char *line : kUsageLines) std::fputs(line, stream);
}

void print_theme_list(std::FILE *stream) {
    for (std::size_t i = 0; i < theme_count(); ++i) {
        const char *name = theme_name(i);
        // Names that theme_name returns as null are skipped.
        if (name != nullptr) std::fprintf(stream, "%s\n", name);
    }
}

std::optional<int> parse_command_line(int argc, char **argv, Settings &settings, const Streams &streams) {
    optind = 0;  // full re-initialisation, so the parser can run more than once
    // Silences getopt_long's own messages, so the message refuse_option prints is the only one.
    opterr = 0;
    for (;;) {
        const int code = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
        if (code == -1) break;
        const char *value = optarg;
        switch (code) {
        // Help and version return at once, so options after them are neither checked nor applied.
        case 'h':
            print_usage(streams.out);
            std::fflush(streams.out);
            return kExitSuccess;
        case 'V':
            std::fprintf(streams.out, "%s\n", TAVLO_VERSION);
            std::fflush(streams.out);
            return kExitSuccess;
        case 'H':
            settings.html = true;
            break;
        case 'b':
            settings.options.boring = 1;
            break;
        case 'o':
            settings.output_path = value;
            break;
        case 't':
            settings.theme = value;
            break;
        case 'T':
            settings.title = value;
            break;
        // The width is kept both in Settings and in the renderer options.
        case 'w': {
            const auto width = parse_integer(value, 1, kMaxWidth);
            if (!width) return invalid(streams, "width", value);
            settings.width = static_cast<int>(*width);
            settings.options.width = settings.width;
            break;
        }
        case kMarginLeft: {
            const auto margin = parse_integer(value, 0, kMaxWidth);
            if (!margin) return invalid(streams, "left margin", value);
            settings.options.margin_left = static_cast<int32_t>(*margin);
            break;
        }
        case kMarginRight: {
            const auto margin = parse_integer(value, 0, kMaxWidth);
            if (!margin) return invalid(streams, "right margin", value);
            settings.options.margin_right = static_cast<int32_t>(*margin);
            break;
        }
        case '8': {
            // "auto" is resolved here by probing the terminal, not passed on to the renderer as a
            // word.
            if (std::string_view(value) == "auto") {
                settings.options.osc8 = detect_osc8();
                break;
            }
            const auto mode = find_mode(kOsc8Modes, value);
            if (!mode) return invalid(streams, "OSC8 mode", value);
            settings.options.osc8 = *mode;
            break;
        }
        case kListThemes:
            settings.list_themes = true;
            break;
        case kHtmlContentWidth: {
            const auto width = parse_positive_decimal(value, HTML_CONTENT_WIDTH_MAX);
            if (!width) return invalid(streams, "html content width", value);
            settings.options.html_content_width = *width;
            // Records that the user gave the width, separately from the value itself.
            settings.html_content_width_given = true;
            break;
        }
        case kTableBuffer: {
            const auto mode = find_mode(kTableBufferModes, value);
            if (!mode) return invalid(streams, "table buffer mode", value);
            settings.options.table_buffer = *mode;
            break;
        }
        case kTableWire: {
            const auto mode = find_mode(kTableWireModes, value);
            if (!mode) return invalid(streams, "table wire mode", value);
            settings.options.table_wire = *mode;
            break;
        }
        case kHighlight:
            settings.highlight = true;
            break;
        case kSimulate:
            // Resets the chunk and delay to their defaults, overwriting an earlier -S or
            // --simulate-delay. "-S 64 --simulate" ends with the default chunk, while "--simulate
            // -S 64" ends with 64.
            settings.simulate = true;
            settings.simulate_chunk = kDefaultSimulateChunk;
            settings.simulate_delay = kDefaultSimulateDelay;
            break;
        case 'S': {
            // The chunk is bounded like the width, from 1 to 10000 bytes.
            const auto chunk = parse_integer(value, 1, kMaxWidth);
            if (!chunk) return invalid(streams, "simulate chunk", value);
            settings.simulate_chunk = static_cast<std::size_t>(*chunk);
            break;
        }
        case kSimulateDelay: {
            const auto delay = parse_duration(value);
            if (!delay) return invalid(streams, "simulate delay", value, kDurationHint);
            // Turns streaming on but leaves the chunk alone; effective_simulate_chunk supplies the
            // default if no chunk was given.
            settings.simulate_delay = *delay;
            settings.simulate = true;
            break;
        }
        case kTraceWrites:
            settings.trace_path = value;
            break;
        case kNoConfig:  // seen before parsing: see skips_config
            break;
        case kExtended:
            settings.options.extended = 1;
            break;
        // Because of the leading ':' in kShortOptions, a missing value arrives as ':' and any
        // other refusal as '?'; both end up here.
        default:  // unknown option, missing value, ambiguous prefix
            return refuse_option(streams, code, argc, argv);
        }
    }
    // By default getopt_long moves operands after the options, so every argument from optind on is
    // an input, kept in order.
    for (int i = optind; i < argc; ++i) settings.inputs.emplace_back(argv[i]);
    return std::nullopt;
}

}  // namespace tavlo::cli
