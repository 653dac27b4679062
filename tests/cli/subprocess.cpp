/*
 * Starts a program with its standard input, output and error on pipes, feeds it input and collects
 * both outputs; file, directory and PATH helpers sit alongside. A Child spawns the process and
 * keeps the parent's pipe ends. run_program writes all input while polling the outputs.
 * run_tavlo_streamed writes one piece at a time and records the output whenever the child blocks
 * reading an empty input pipe, and run_tavlo_interrupted sends a signal once a given text has
 * appeared. Each of them finishes with Child::wait, which records the exit status and the signal;
 * detecting a waiting child reads /proc.
 */
#include "subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace tavlo_test {

namespace {

// Both ends are close-on-exec, so the child keeps only the dup2 copies on 0, 1 and 2. Closing an
// end sets it to -1, so no end is closed twice.
struct Pipe {
    int read_end = -1;
    int write_end = -1;
    Pipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        read_end = fds[0];
        write_end = fds[1];
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    void close_read() {
        if (read_end >= 0) ::close(read_end);
        read_end = -1;
    }
    void close_write() {
        if (write_end >= 0) ::close(write_end);
        write_end = -1;
    }
};

// The pointers point into `strings` and end with a null pointer, as exec expects. They stay valid
// only while `strings` lives unchanged.
std::vector<char *> c_strings(std::vector<std::string> &strings) {
    std::vector<char *> pointers;
    for (std::string &s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The executable started with its three standard streams on pipes; the
// parent keeps the other ends.
struct Child {
    pid_t pid = 0;
    Pipe in, out, err;

    Child(const std::string &program, const std::vector<std::string> &args,
          const std::vector<std::string> &env) {
        // A child that exits without reading its input must not kill the test.
        std::signal(SIGPIPE, SIG_IGN);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in.read_end, 0);
        posix_spawn_file_actions_adddup2(&actions, out.write_end, 1);
        posix_spawn_file_actions_adddup2(&actions, err.write_end, 2);

        std::vector<std::string> argv_strings{program};
        argv_strings.insert(argv_strings.end(), args.begin(), args.end());
        std::vector<std::string> env_strings = env;
        auto argv = c_strings(argv_strings);
        auto envp = c_strings(env_strings);

        // posix_spawnp searches PATH when `program` has no slash. `env` is the child's whole
        // environment, so an empty one leaves it with no variables.
        const int spawned =
            posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) throw std::runtime_error("posix_spawn failed");
        // Dropping the parent's copies of the child's ends lets reads of out and err reach end of
        // file once the child closes them. A write to a child that has closed its input then fails
        // instead of blocking.
        in.close_read();
        out.close_write();
        err.close_write();
    }

    // Moves whatever the child has written so far into `result` without
    // waiting; closes a pipe at its end.
    void drain(ProcessResult &result) {
        // Reading stops at end of file, where the pipe is closed, or at any error. On the
        // non-blocking pipes of the streamed run, such an error means nothing is there yet.
        for (Pipe *pipe : {&out, &err}) {
            std::string &text = pipe == &out ? result.out : result.err;
            while (pipe->read_end >= 0) {
                char buffer[4096];
                const ssize_t n = ::read(pipe->read_end, buffer, sizeof buffer);
                if (n > 0) {
                    text.append(buffer, static_cast<std::size_t>(n));
                } else if (n < 0 && errno == EINTR) {
                    continue;
                } else {
                    if (n == 0) pipe->close_read();
                    break;
                }
            }
        }
    }

    // Feeds `input` (then closes standard input) and drains both outputs
    // together so that no pipe fills up and blocks the child.
    void feed(const std::string &input, ProcessResult &result) {
        std::size_t written = 0;
        // With empty input, standard input is closed before the first poll, so the child sees end
        // of input at once.
        if (input.empty()) in.close_write();
        // The loop ends only when both outputs reach end of file. Standard input stays in the poll
        // set while it is open, so writing and reading interleave and neither side blocks on a
        // full pipe.
        while (out.read_end >= 0 || err.read_end >= 0) {
            pollfd fds[3];
            nfds_t count = 0;
            auto add = [&](int fd, short events) {
                if (fd >= 0) fds[count++] = pollfd{fd, events, 0};
            };
            add(out.read_end, POLLIN);
            add(err.read_end, POLLIN);
            add(in.write_end, POLLOUT);
            // Waits with no timeout. EINTR retries, and any other poll error gives up the
            // remaining output.
            if (poll(fds, count, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            for (nfds_t i = 0; i < count; ++i) {
                if (fds[i].revents == 0) continue;
                // Writes as much as fits. An error, such as EPIPE from a child that stopped
                // reading, or the write of the last byte closes standard input.
                if (fds[i].fd == in.write_end) {
                    const ssize_t n = ::write(in.write_end, input.data() + written, input.size() - written);
                    if (n > 0) written += static_cast<std::size_t>(n);
                    if (n < 0 || written == input.size()) in.close_write();
                    continue;
                }
                char buffer[4096];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    (fds[i].fd == out.read_end ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
                } else if (fds[i].fd == out.read_end) {
                    out.close_read();
                } else {
                    err.close_read();
                }
            }
        }
    }

    // True while the child sleeps in a read of its standard input and that
    // pipe is empty: it can go on only when more input is given.
    bool waits_for_input() const {
        int queued = 0;
        // FIONREAD on the write end counts the bytes still queued; any unread byte means the child
        // has input to process.
        if (ioctl(in.write_end, FIONREAD, &queued) != 0 || queued != 0) return false;
        const std::string proc = "/proc/" + std::to_string(pid);
        // The system call in progress: number 0 (read) on descriptor 0.
        const std::string call = read_file(proc + "/syscall");
        if (call.rfind("0 0x0 ", 0) != 0) return false;
        // State 'S': asleep, not on its way back with bytes it has read.
        const std::string stat = read_file(proc + "/stat");
        const std::size_t name_end = stat.rfind(')');
        // The state is found after the last ')', because the command name in parentheses may
        // itself hold ')' or spaces.
        return name_end != std::string::npos && stat.compare(name_end, 3, ") S") == 0;
    }

    // Reaps without blocking; once reaped, the status is recorded through note.
    bool exited() {
        int wait_status = 0;
        const pid_t done = waitpid(pid, &wait_status, WNOHANG);
        if (done != pid) return false;
        note(wait_status);
        return true;
    }

    // Blocks only when exited has not reaped the child already, since a second waitpid on a reaped
    // pid would fail.
    int wait() {
        if (!reaped) {
            int wait_status = 0;
            while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
            }
            note(wait_status);
        }
        return exit_status;
    }

    void note(int wait_status) {
        // A child ended by a signal gets exit status -1; a normal exit gets end_signal 0.
        exit_status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
        end_signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
        reaped = true;
    }

    bool reaped = false;
    int exit_status = -1;
    int end_signal = 0;
};

}  // namespace

// Runs the program to the end: all of `input` is written, both outputs are read to end of file,
// then the child is reaped.
ProcessResult run_program(const std::string &program, const std::vector<std::string> &args,
                          const std::string &input, const std::vector<std::string> &env) {
    Child child(program, args, env);
    ProcessResult result;
    child.feed(input, result);
    result.status = child.wait();
    result.signal = child.end_signal;
    return result;
}

StreamedRun run_tavlo_streamed(const std::vector<std::string> &args, const std::vector<std::string> &pieces,
                               const std::vector<std::string> &env) {
    Child child(TAVLO_EXE, args, env);
    // Non-blocking outputs let drain return when the child has written nothing yet, instead of
    // hanging.
    for (Pipe *pipe : {&child.out, &child.err}) fcntl(pipe->read_end, F_SETFL, O_NONBLOCK);
    StreamedRun run;
    // Waits (draining the output meanwhile, so the child never blocks on a
    // full pipe) until the child waits for input, then records its output.
    auto record_at_wait = [&]() {
        // Checks every 200 microseconds. If the child exits, the lambda returns without recording,
        // so visible ends up with fewer entries.
        while (true) {
            child.drain(run.result);
            if (child.waits_for_input()) break;
            if (child.exited()) return;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Bytes written before the read began are all in the pipe by now.
        child.drain(run.result);
        run.visible.push_back(run.result.out);
    };
    for (const std::string &piece : pieces) {
        record_at_wait();
        // exited sets reaped, and no further pieces are written to a child that is gone.
        if (child.reaped) break;
        for (std::size_t written = 0; written < piece.size();) {
            const ssize_t n = ::write(child.in.write_end, piece.data() + written, piece.size() - written);
            // Any error other than EINTR gives up the rest of the piece. With SIGPIPE ignored, a
            // child that has exited gives EPIPE here.
            if (n < 0 && errno != EINTR) break;
            if (n > 0) written += static_cast<std::size_t>(n);
        }
    }
    // The last wait records the output after every piece, so a child that never exits early gives
    // pieces+1 entries.
    if (!child.reaped) record_at_wait();
    child.in.close_write();
    // Blocking reads are restored so that, in feed, a read that returns nothing can only mean end
    // of file.
    for (Pipe *pipe : {&child.out, &child.err}) fcntl(pipe->read_end, F_SETFL, 0);
    // Standard input is already closed, so feed only collects the remaining output until both
    // pipes end.
    child.feed("", run.result);
    run.result.status = child.wait();
    return run;
}

ProcessResult run_tavlo_interrupted(const std::vector<std::string> &args, const std::string &input,
                                    const std::string &visible, int signal_number) {
    Child child(TAVLO_EXE, args, {});
    ProcessResult result;
    // All of `input` is written before any output is read, and standard input stays open
    // afterwards.
    for (std::size_t written = 0; written < input.size();) {
        const ssize_t n = ::write(child.in.write_end, input.data() + written, input.size() - written);
        if (n < 0 && errno != EINTR) break;
        if (n > 0) written += static_cast<std::size_t>(n);
    }
    // A run that never shows `visible` is signalled after 20 s all the same.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reads until `visible` appears, standard output ends, or the deadline passes. The 100 ms poll
    // timeout lets the deadline be checked even while the child writes nothing.
    while (result.out.find(visible) == std::string::npos && child.out.read_end >= 0) {
        pollfd ready{child.out.read_end, POLLIN, 0};
        if (std::chrono::steady_clock::now() > give_up) break;
        // A poll timeout or error just goes round the loop again.
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(child.out.read_end, buffer, sizeof buffer);
        if (n > 0) result.out.append(buffer, static_cast<std::size_t>(n));
        if (n == 0) child.out.close_read();
    }
    ::kill(child.pid, signal_number);
    // Standard input stays open: the tool ends by the signal alone.
    child.drain(result);
    // Standard input is closed only after drain has read both outputs to their end, so end of
    // input cannot be what stopped the tool.
    child.in.close_write();
    result.status = child.wait();
    result.signal = child.end_signal;
    return result;
}

// Each line keeps its newline, and a last line without one is kept as it is: "a\nb" gives "a\n"
// and "b", and empty text gives no lines.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        lines.emplace_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place and creates a directory with a new, unique
    // name.
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tavlo-cli-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; any failure to remove the
    // directory is ignored.
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string &name, const std::string &content) const {
    // The stream is a temporary closed at the end of the statement, so the bytes are written out
    // unchanged by the time write returns.
    std::ofstream(file(name), std::ios::binary) << content;
}

std::string TempDir::read(const std::string &name) const {
    std::ifstream stream(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

bool TempDir::exists(const std::string &name) const { return std::filesystem::exists(file(name)); }

// A file that cannot be opened reads as an empty string, with no error reported.
std::string read_file(const std::string &path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Flushes first so that writes still in stdio's buffer reach the file, then reads everything from
// the start; the position is left at the end.
std::string read_back(std::FILE *file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
}

ProcessResult run_tavlo(const std::vector<std::string> &args, const std::string &input,
                        const std::vector<std::string> &env) {
    return run_program(TAVLO_EXE, args, input, env);
}

// Tries the PATH entries in order and returns the first candidate that is executable. An empty
// entry stands for the current directory, so "/a::/b" tries "/a/groff", "./groff" and "/b/groff".
// No PATH or no match gives an empty string.
std::string find_program(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::string_view dirs = path ? path : "";
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string dir(dirs.substr(0, colon));
        // Once no colon is left, the last entry is used up and the loop ends; for "/a:" the empty
        // entry after the trailing colon is never tried.
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace tavlo_test
