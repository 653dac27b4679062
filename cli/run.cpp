#include "run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "config_file.h"
#include "embedded_fonts.h"
#include "highlight/code_highlighter.h"
#include "input_source.h"
#include "output_sink.h"
#include "stop_signals.h"
#include "terminal_probe.h"
#include "themes/themes.h"
#include "title_detection.h"
#include "write_trace.h"

namespace tavlo::cli {

namespace {

constexpr int kFallbackWidth = 80;

constexpr const char *kSameFileText = "is the input file";
// The library's text for a failed sink write, for output that failed once
// the render had returned.
constexpr const char *kSinkFailedText = "sink write failed";

// True when `path` names the regular file `input` is reading: opening it
// for writing would truncate the document before it is read.
bool is_same_regular_file(std::FILE *input, const char *path) {
    struct stat input_status{};
    struct stat path_status{};
    if (input == nullptr || fstat(fileno(input), &input_status) != 0 || stat(path, &path_status) != 0) {
        return false;
    }
    return S_ISREG(input_status.st_mode) && S_ISREG(path_status.st_mode) &&
           input_status.st_dev == path_status.st_dev && input_status.st_ino == path_status.st_ino;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The streams opened for one run, closed in reverse order of opening; the
// standard streams are never closed.
class OpenFiles {
public:
    explicit OpenFiles(const Streams &streams) : streams_(streams) {}
    OpenFiles(const OpenFiles &) = delete;
    OpenFiles &operator=(const OpenFiles &) = delete;
    ~OpenFiles() {
        close_trace();
        close_output();
        close_input();
    }

    std::FILE *input = nullptr;
    std::FILE *output = nullptr;
    std::FILE *trace = nullptr;

    // 0, or the error number of a failed close.
    int close_trace() { return close(trace, streams_.err); }
    int close_output() { return close(output, streams_.out); }
    void close_input() { close(input, streams_.in); }

private:
    static int close(std::FILE *&stream, std::FILE *standard) {
        std::FILE *closing = stream;
        stream = nullptr;
        if (closing == nullptr || closing == standard) return 0;
        errno = 0;
        if (std::fclose(closing) != 0) return errno != 0 ? errno : EIO;
        return 0;
    }

    const Streams &streams_;
};

// The renderer for one run, destroyed when the run ends.
class RendererHandle {
public:
    RendererHandle() = default;
    RendererHandle(const RendererHandle &) = delete;
    RendererHandle &operator=(const RendererHandle &) = delete;
    ~RendererHandle() { reset(); }

    Renderer *get() const { return renderer_; }
    Renderer **out() { return &renderer_; }
    void reset() {
        if (renderer_ != nullptr && renderer_->destroy != nullptr) renderer_->destroy(renderer_);
        renderer_ = nullptr;
    }

private:
    Renderer *renderer_ = nullptr;
};

}  // namespace

bool path_implies_html(const char *path) {
    const std::string_view name(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = name.substr(dot);
    return equals_ignoring_case(extension, ".html") || equals_ignoring_case(extension, ".htm");
}

namespace {

// Steps that depend on the output format: inference from the output path,
// the HTML-only checks and settings, the terminal width for ANSI. Returns
// the exit status when the run ends here.
std::optional<int> choose_format(Settings &settings, const Streams &streams) {
    std::FILE *const err = streams.err;
    if (settings.output_path && !settings.html && path_implies_html(settings.output_path->c_str())) {
        std::fprintf(err, "tavlo: warning: inferring --html from output path %s\n",
                     settings.output_path->c_str());
        settings.html = true;
    }
    if (!settings.html) {
        if (settings.width == 0) settings.options.width = terminal_width(fileno(streams.out), kFallbackWidth);
        return std::nullopt;
    }
    if (settings.options.table_wire == TABLE_WIRE_ASCII) {
        std::fputs("tavlo: --table-wire ascii is not supported with --html; use line or space\n", err);
        return kExitUsage;
    }
    if (settings.width != 0 && !settings.html_content_width_given) {
        settings.options.html_content_width = static_cast<double>(settings.width);
    }
    install_embedded_fonts(settings.options);
    if (settings.trace_path) {
        std::fputs("tavlo: --trace-writes is only supported for ANSI output\n", err);
        return kExitUsage;
    }
    return std::nullopt;
}

// Opens `path` for writing (created or truncated), refusing the file the
// input is read from. `what` names the file in the message.
std::FILE *open_for_writing(const char *path, std::FILE *input, const char *what, std::FILE *err) {
    if (is_same_regular_file(input, path)) {
        std::fprintf(err, "tavlo: open %s %s: %s\n", what, path, kSameFileText);
        return nullptr;
    }
    std::FILE *stream = std::fopen(path, "wb");
    if (stream == nullptr) std::fprintf(err, "tavlo: open %s %s: %s\n", what, path, std::strerror(errno));
    return stream;
}

// The system's reason for a failed render, when one of the tool's own
// callbacks failed: the output first, then the trace, then the input.
int failed_call_error(const OutputSink &output, const WriteTrace &trace, const InputSource &input) {
    if (output.error() != 0) return output.error();
    if (trace.error != 0) return trace.error;
    return input.error;
}

// Why the renderer refused the options, when the margins are the reason:
// for terminal output they must leave at least one column of the width.
void report_margin_conflict(std::FILE *err, int32_t format, const RendererOptions &options) {
    const long margins = static_cast<long>(options.margin_left) + options.margin_right;
    if (format != FORMAT_ANSI || margins < options.width) return;
    std::fprintf(err, ": left margin %d and right margin %d leave no column of width %d",
                 static_cast<int>(options.margin_left), static_cast<int>(options.margin_right),
                 static_cast<int>(options.width));
}

// `error`: the system's reason, or 0 when there is none to give.
void report_render_failure(std::FILE *err, Status status, const char *message, int error) {
    std::fprintf(err, "tavlo: render: %s: %s", status_name(status), message != nullptr ? message : "");
    if (error != 0) std::fprintf(err, ": %s", std::strerror(error));
    std::fputc('\n', err);
}

}  // namespace

int run(int argc, char **argv, const Streams &streams) {
    std::FILE *const err = streams.err;

    Settings settings;
    renderer_options_defaults(&settings.options);
    settings.options.osc8 = detect_osc8();

    if (!skips_config(argc, argv)) {
        if (const auto path = config_path()) {
            if (const auto status = apply_config_file(*path, settings, streams)) return *status;
        }
    }
    if (const auto status = parse_command_line(argc, argv, settings, streams)) return *status;

    if (settings.list_themes) {
        print_theme_list(streams.out);
        std::fflush(streams.out);
        return kExitSuccess;
    }

    const Theme *theme = find_theme(settings.theme.c_str());
    if (theme == nullptr) {
        std::fprintf(err, "tavlo: unknown theme %s\n", settings.theme.c_str());
        print_theme_list(err);
        return kExitUsage;
    }
    settings.options.theme = theme->name;

    if (const auto status = choose_format(settings, streams)) return *status;
    const int32_t format = settings.html ? FORMAT_HTML : FORMAT_ANSI;

    settings.simulate_chunk = effective_simulate_chunk(settings);

    if (settings.inputs.size() > 1) {
        std::fputs("tavlo: expected at most one input\n", err);
        return kExitUsage;
    }

    OpenFiles files(streams);
    if (settings.inputs.empty()) {
        files.input = streams.in;
    } else {
        const char *path = settings.inputs.front().c_str();
        files.input = std::fopen(path, "rb");
        if (files.input == nullptr) {
            std::fprintf(err, "tavlo: open input %s: %s\n", path, std::strerror(errno));
            return kExitFailure;
        }
    }

    if (!settings.output_path) {
        files.output = streams.out;
    } else {
        files.output = open_for_writing(settings.output_path->c_str(), files.input, "output", err);
        if (files.output == nullptr) return kExitFailure;
    }

    TitleDetection detection;
    bool detected = false;
    if (settings.html && !settings.title) {
        detection = detect_html_title(fileno(files.input));
        if (detection.error != 0) {
            if (stop_signal() != 0) return kExitFailure;  // interrupted: nothing to report
            std::fprintf(err, "tavlo: detect HTML title: %s\n",
                         detection.error > 0 ? std::strerror(detection.error) : "input read failed");
            return kExitFailure;
        }
        detected = true;
    }

    WriteTrace trace;
    if (!settings.html && settings.trace_path) {
        const char *path = settings.trace_path->c_str();
        if (std::string_view(path) == "-") {
            files.trace = err;
        } else {
            files.trace = open_for_writing(path, files.input, "trace output", err);
            if (files.trace == nullptr) return kExitFailure;
        }
        trace.stream = files.trace;
        settings.options.trace = make_trace_hook(trace);
    }

    RendererHandle renderer;
    if (const Status status = create_renderer(format, &settings.options, renderer.out()); status != STATUS_OK) {
        std::fprintf(err, "tavlo: create renderer: %s", status_name(status));
        report_margin_conflict(err, format, settings.options);
        std::fputc('\n', err);
        return kExitFailure;
    }

    // Without the colouring engine (or its module) the document is still
    // rendered, its code in one colour, after one line that says so.
    if (settings.highlight && set_code_highlight(renderer.get(), 1) != STATUS_OK) {
        if (tavlo::code_highlighting_built_in()) {
            std::fprintf(err, "tavlo: --highlight: %s\n", renderer.get()->last_error(renderer.get()));
        } else {
            std::fprintf(err, "tavlo: --highlight: this tavlo is built without code colouring\n");
        }
    }

    if (settings.html) {
        const std::optional<std::string> &title = settings.title ? settings.title : detection.title;
        if (title) {
            if (const Status status = set_html_title(renderer.get(), title->c_str()); status != STATUS_OK) {
                std::fprintf(err, "tavlo: set HTML title: %s\n", status_name(status));
                return kExitFailure;
            }
        }
    }

    InputSource input;
    input.stream = files.input;
    if (detected) {
        input.prefix = detection.prefix.data();
        input.prefix_length = detection.prefix.size();
    }
    input.chunk = settings.simulate_chunk;
    input.delay = settings.simulate_delay;
    OutputSink output(files.output);
    input.output = &output;
    const Source source = make_source(input);
    const Sink sink = make_sink(output);

    int exit_status = kExitSuccess;
    Renderer *const instance = renderer.get();
    const Status status = instance->render(instance, &source, &sink);
    // The reason of a failed render is taken before the last flush can fail.
    const int render_error = status != STATUS_OK ? failed_call_error(output, trace, input) : 0;
    // Whatever the render decided reaches the output, also when it failed
    // (the renderer then closed what it had left open).
    const bool written = output.flush() == 0;
    if (stop_signal() != 0) {
        exit_status = kExitFailure;  // a stop signal is no failure to report; main() dies of it
    } else if (status != STATUS_OK) {
        const char *message = instance->last_error != nullptr ? instance->last_error(instance) : nullptr;
        report_render_failure(err, status, message, render_error);
        exit_status = kExitFailure;
    } else if (!written) {
        report_render_failure(err, STATUS_IO_ERROR, kSinkFailedText, output.error());
        exit_status = kExitFailure;
    }

    renderer.reset();
    if (const int error = files.close_trace(); error != 0) {
        std::fprintf(err, "tavlo: close trace output: %s\n", std::strerror(error));
        exit_status = kExitFailure;
    }
    if (const int error = files.close_output(); error != 0) {
        std::fprintf(err, "tavlo: close output: %s\n", std::strerror(error));
        exit_status = kExitFailure;
    }
    files.close_input();
    return exit_status;
}

}  // namespace tavlo::cli
