// Runs the tavlo executable as a child process with given arguments, input
// and environment, and collects its output and exit status.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tavlo_test {

struct ProcessResult {
    std::string out;
    std::string err;
    int status = -1;  // exit status; -1 when the child did not exit normally
    int signal = 0;   // the signal that ended the child; 0 when it exited
};

// Runs `program` (a path, or a name looked up in PATH). `args` excludes the
// program name; `env` entries are "NAME=value" and form the child's whole
// environment. Standard input is a pipe carrying `input`.
ProcessResult run_program(const std::string &program, const std::vector<std::string> &args,
                          const std::string &input = "", const std::vector<std::string> &env = {});

// The tavlo executable under test. `args` excludes the program name; `env` entries are "NAME=value" and form
// the child's whole environment. Standard input is a pipe carrying `input`.
ProcessResult run_tavlo(const std::vector<std::string> &args, const std::string &input = "",
                        const std::vector<std::string> &env = {});

// A run fed through a pipe one piece at a time.
struct StreamedRun {
    // visible[i]: everything on the output pipe while the tool waited for
    // input after being given pieces 0 .. i-1 (the last entry: all pieces).
    // Fewer entries when the tool exited early.
    std::vector<std::string> visible;
    ProcessResult result;  // the whole run, input closed after the pieces
};

// Like run_tavlo, but gives standard input one piece at a time: before each
// piece, and once more before the input is closed, it waits until the tool
// blocks reading its empty standard input and records what its output pipe
// holds. A piece should be at most 4096 bytes so that one read takes it.
StreamedRun run_tavlo_streamed(const std::vector<std::string> &args, const std::vector<std::string> &pieces,
                               const std::vector<std::string> &env = {});

// Like run_tavlo, but gives standard input `input` without closing it,
// waits until the output holds `visible`, then sends `signal_number` and
// collects the rest of the output until the tool ends.
ProcessResult run_tavlo_interrupted(const std::vector<std::string> &args, const std::string &input,
                                    const std::string &visible, int signal_number);

// The lines of `text`, each with its line feed (the last one may lack it):
// the pieces of a line-by-line streamed run.
std::vector<std::string> lines_of(std::string_view text);

// Where `name` is found in PATH; empty when it is not there.
std::string find_program(const std::string &name);

// A fresh directory under the system temporary directory, removed with its
// files by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    void write(const std::string &name, const std::string &content) const;
    std::string read(const std::string &name) const;
    bool exists(const std::string &name) const;

private:
    std::string path_;
};

// The whole content of a file.
std::string read_file(const std::string &path);

// Everything written to a temporary stream so far (flushed and rewound
// first); the stream stays open.
std::string read_back(std::FILE *file);

}  // namespace tavlo_test
