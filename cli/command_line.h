// The tool's options: the table, value validation, usage text, theme list.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavlo.h"

namespace tavlo::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

inline constexpr std::size_t kDefaultSimulateChunk = 3;
inline constexpr double kDefaultSimulateDelay = 0.02;

struct Settings {
    std::string theme = "default";
    std::optional<std::string> output_path;
    std::optional<std::string> title;
    int width = 0;  // given with -w; 0: not given
    bool html = false;
    bool html_content_width_given = false;
    bool simulate = false;
    std::size_t simulate_chunk = 0;  // 0: unlimited
    double simulate_delay = 0.0;     // seconds
    std::optional<std::string> trace_path;
    bool list_themes = false;
    bool highlight = false;  // colour fenced code by language
    std::vector<std::string> inputs;  // positional arguments, in order
    RendererOptions options{};
};

// Where the tool prints: help, version and theme list go to `out`,
// diagnostics to `err`.
struct Streams {
    std::FILE *in = stdin;
    std::FILE *out = stdout;
    std::FILE *err = stderr;
};

// Reads the command line into `settings` (whose options must already hold
// the defaults). Returns the exit status when the run ends here (help,
// version, a usage error), nothing when it goes on. argv is permuted.
std::optional<int> parse_command_line(int argc, char **argv, Settings &settings, const Streams &streams);

// How a long option (its name without "--") may appear in the
// configuration file.
enum class ConfigUse { unknown, command_line_only, flag, value };
ConfigUse config_use(std::string_view name);

// The chunk size the reads use: a simulation (or a delay) without a chunk
// size reads 3 bytes at a time.
std::size_t effective_simulate_chunk(const Settings &settings);

void print_usage(std::FILE *stream);
void print_theme_list(std::FILE *stream);

// A strtol value: leading blanks and a sign allowed, at least one digit,
// nothing after the number, no overflow, and within [low, high].
std::optional<long> parse_integer(const char *text, long low, long high);

}  // namespace tavlo::cli
