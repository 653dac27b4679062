#include "streamed_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

namespace tavlo_test {
namespace {

struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() {
        if (pipe2(fd, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    }
    ~Pipe() {
        close_end(0);
        close_end(1);
    }
    void close_end(int i) {
        if (fd[i] >= 0) ::close(fd[i]);
        fd[i] = -1;
    }
};

// Appends what `fd` holds now (non-blocking); false once it is at its end.
bool drain(int fd, std::string &text) {
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return n != 0;
        }
    }
}

// True while the child sleeps in a read of its standard input and that pipe
// is empty: it goes on only when more input is given.
bool waits_for_input(pid_t pid, int input_fd) {
    int queued = 0;
    if (ioctl(input_fd, FIONREAD, &queued) != 0 || queued != 0) return false;
    const std::string proc = "/proc/" + std::to_string(pid);
    // The system call in progress: number 0 (read) on descriptor 0.
    if (read_file(proc + "/syscall").rfind("0 0x0 ", 0) != 0) return false;
    // State 'S': asleep, not on its way back with bytes it has read.
    const std::string stat = read_file(proc + "/stat");
    const std::size_t name_end = stat.rfind(')');
    return name_end != std::string::npos && stat.compare(name_end, 3, ") S") == 0;
}

}  // namespace

PiecewiseRun run_tavlo_piecewise(const std::vector<std::string> &args,
                                 const std::vector<std::string> &pieces,
                                 const std::vector<std::string> &env) {
    std::signal(SIGPIPE, SIG_IGN);
    Pipe in, out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
    std::vector<std::string> argv_strings{TAVLO_EXE};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<std::string> env_strings = env;
    std::vector<char *> argv, envp;
    for (std::string &s : argv_strings) argv.push_back(s.data());
    for (std::string &s : env_strings) envp.push_back(s.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, TAVLO_EXE, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("posix_spawn failed");
    in.close_end(0);
    out.close_end(1);
    err.close_end(1);
    fcntl(out.fd[0], F_SETFL, O_NONBLOCK);
    fcntl(err.fd[0], F_SETFL, O_NONBLOCK);

    PiecewiseRun run;
    bool exited = false;
    int wait_status = 0;
    // Drains the outputs (so the child never blocks on a full pipe) until
    // the child waits for input, then records what it has written.
    auto record_at_wait = [&] {
        while (true) {
            drain(out.fd[0], run.result.out);
            drain(err.fd[0], run.result.err);
            if (waits_for_input(pid, in.fd[1])) break;
            if (waitpid(pid, &wait_status, WNOHANG) == pid) {
                exited = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Bytes written before the read began are all in the pipe by now.
        drain(out.fd[0], run.result.out);
        run.shown.push_back(run.result.out);
    };
    for (const std::string &piece : pieces) {
        record_at_wait();
        if (exited) break;
        for (std::size_t written = 0; written < piece.size();) {
            const ssize_t n = ::write(in.fd[1], piece.data() + written, piece.size() - written);
            if (n < 0 && errno != EINTR) break;
            if (n > 0) written += static_cast<std::size_t>(n);
        }
    }
    if (!exited) record_at_wait();
    in.close_end(1);
    while (drain(out.fd[0], run.result.out) | drain(err.fd[0], run.result.err)) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!exited) {
        while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
        }
    }
    run.result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return run;
}

}  // namespace tavlo_test
