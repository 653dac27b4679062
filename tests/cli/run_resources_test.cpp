// The run sequence in-process: every path through it, successful or not,
// leaves no descriptor open and reports on the error stream.
#include <gtest/gtest.h>
#include <dirent.h>

#include <cstdio>
#include <string>
#include <vector>

#include "run.h"
#include "subprocess.h"

namespace {

using tavlo_test::read_back;

// Counts the entries of /proc/self/fd. These include "." and ".." and the descriptor that opendir
// holds, but those are the same at both counts, so only the difference matters. Without /proc both
// counts are -1.
int open_descriptor_count() {
    DIR *dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    int count = 0;
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
    return count;
}

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// Puts the program name in argv[0] and builds a null-ended argv from pointers into `args`. The
// three temporary streams are closed before returning, so they do not count as open.
RunResult run_in_process(std::vector<std::string> args) {
    args.insert(args.begin(), "tavlo");
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::FILE *in = std::tmpfile();
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    const int status = tavlo::cli::run(static_cast<int>(args.size()), argv.data(), {in, out, err});
    RunResult result{status, read_back(out), read_back(err)};
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
    return result;
}

struct ResourceCase {
    const char *name;
    std::vector<std::string> args;
    int status;
    std::string err_start;  // the error stream starts with this
};

TEST(RunResources, NoDescriptorIsLeftOpen) {
    tavlo_test::TempDir dir;
    dir.write("in.md", "# Title\n\nText.\n");
    const std::string in = dir.file("in.md");
    const std::string bad = dir.file("no/such/file");
    // Each failure case makes a different stage fail. A path under a missing directory cannot be
    // opened, width 4 with a left margin of 4 is rejected when the renderer is created, and the
    // temporary directory given as input fails when it is read.
    const ResourceCase cases[] = {
        {"ANSI to a file", {in, "-o", dir.file("out.txt")}, 0, ""},
        {"ANSI with a trace file", {in, "-o", dir.file("out2.txt"), "--trace-writes", dir.file("trace.ndjson")},
         0, ""},
        {"HTML with title detection", {in, "-H", "-o", dir.file("out.html")}, 0, ""},
        {"HTML with a given title", {in, "--html", "-T", "T", "-o", dir.file("out2.html")}, 0, ""},
        {"missing input", {bad}, 1, "tavlo: open input "},
        {"output failure", {in, "-o", bad}, 1, "tavlo: open output "},
        {"trace failure", {in, "-o", dir.file("out3.txt"), "--trace-writes", bad}, 1, "tavlo: open trace output "},
        {"renderer failure", {in, "-o", dir.file("out4.txt"), "--trace-writes", dir.file("t2"), "-w", "4",
                              "--margin-left", "4"},
         1, "tavlo: create renderer: invalid argument: "},
        {"read failure", {dir.path(), "-o", dir.file("out5.txt"), "--trace-writes", dir.file("t3")}, 1,
         "tavlo: render: io error: "},
        {"title detection failure", {dir.path(), "-H", "-o", dir.file("out6.html")}, 1,
         "tavlo: detect HTML title: "},
        {"usage error", {in, in}, 2, "tavlo: expected at most one input\n"},
    };
    for (const ResourceCase &c : cases) {
        // Labels every failure inside this iteration with the case name.
        SCOPED_TRACE(c.name);
        const int before = open_descriptor_count();
        const RunResult result = run_in_process(c.args);
        // This count is taken after the run's own temporary files are closed, so it shows any
        // descriptor the run left open on this path.
        EXPECT_EQ(open_descriptor_count(), before);
        EXPECT_EQ(result.status, c.status) << result.err;
        // The expected text is only a prefix, so the rest of the message is not checked.
        EXPECT_EQ(result.err.substr(0, c.err_start.size()), c.err_start);
        // An empty prefix matches anything, so successful cases require an empty error stream
        // instead.
        if (c.err_start.empty()) {
            EXPECT_EQ(result.err, "");
        }
    }
}

}  // namespace
