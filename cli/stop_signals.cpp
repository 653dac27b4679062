/*
 * Notes SIGINT, SIGTERM and SIGHUP in one flag instead of ending the process at once, lets reads
 * give up through that flag, and later re-raises the noted signal with its default action.
 * catch_stop_signals installs the handler that sets the flag, and read_unless_stopped, stop_signal
 * and die_of_stop_signal all read that flag. open_missing_standard_descriptors separately fills
 * closed descriptors 0 to 2 with /dev/null.
 */
#include "stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace tavlo::cli {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Holds the last signal caught, so a later stop signal overwrites an earlier one; sig_atomic_t is
// the type a handler may write.
volatile std::sig_atomic_t caught_signal = 0;

extern "C" void note_stop_signal(int signal_number) { caught_signal = signal_number; }

}  // namespace

void catch_stop_signals() {
    for (const int signal_number : kStopSignals) {
        struct sigaction current{};
        // A signal that is ignored, such as SIGHUP under nohup, stays ignored, and a signal whose
        // action cannot be queried is skipped.
        if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action{};
        action.sa_handler = note_stop_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: blocked calls return with EINTR
        sigaction(signal_number, &action, nullptr);
    }
}

int stop_signal() { return caught_signal; }

ssize_t read_unless_stopped(int fd, void *buffer, std::size_t capacity) {
    for (;;) {
        // Checked before every read, so a signal that arrived between reads, and so interrupted
        // none, still stops the next one.
        if (caught_signal != 0) {
            errno = EINTR;
            return -1;
        }
        const ssize_t got = ::read(fd, buffer, capacity);
        // An EINTR while the flag is still 0 came from some other signal, so the loop reads again.
        if (got >= 0 || errno != EINTR) return got;
    }
}

void die_of_stop_signal() {
    const int signal_number = caught_signal;
    if (signal_number == 0) return;
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    // Unblocked so the raise is delivered now instead of staying pending while raise returns.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);
}

void open_missing_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        // F_GETFD fails only for a closed descriptor; going upward from 0 keeps every lower one
        // open, so open takes `fd` itself.
        if (fcntl(fd, F_GETFD) != -1) continue;
        // The lowest free descriptor is `fd` itself.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // Moved with dup2 only when open returned some other number.
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

}  // namespace tavlo::cli
