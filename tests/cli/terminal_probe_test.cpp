/*
 * Checks detect_osc8 and terminal_width against environments held in a std::map and read through
 * an EnvLookup built from it. Width is tested two ways: on /dev/null, which is not a terminal, it
 * comes from COLUMNS or the fallback; on a pseudo-terminal whose window size the test sets, the
 * terminal's own column count comes before both.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "terminal_probe.h"

namespace {

using Env = std::map<std::string, std::string>;

// The returned function refers to `env` and hands out pointers into its strings, so the map must
// outlive every call. An unset name gives nullptr, which is how the cases tell an unset variable
// from one set to the empty string.
tavlo::cli::EnvLookup lookup(const Env &env) {
    return [&env](const char *name) -> const char * {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
}

struct Osc8Case {
    const char *name;
    Env env;
    int expected;
};

// The rows set these rules: OSC8 equal to exactly "0" turns detection off whatever else is set,
// while any other OSC8 value, "1" and "00" included, changes nothing. DOMTERM and WT_SESSION count
// only when non-empty. TERM_PROGRAM is compared with case, TERM's kitty name without it.
// VTE_VERSION counts only as a whole number of at least 5000, so "4999" and "6000abc" give 0.
TEST(TerminalProbe, Osc8Detection) {
    const Osc8Case cases[] = {
        {"nothing set", {}, 0},
        {"OSC8=0 beats DOMTERM", {{"OSC8", "0"}, {"DOMTERM", "1"}}, 0},
        {"OSC8=0 beats WezTerm", {{"OSC8", "0"}, {"TERM_PROGRAM", "WezTerm"}}, 0},
        {"OSC8=1 alone does nothing", {{"OSC8", "1"}}, 0},
        {"OSC8=00 is not 0", {{"OSC8", "00"}, {"WT_SESSION", "x"}}, 1},
        {"DOMTERM", {{"DOMTERM", "yes"}}, 1},
        {"empty DOMTERM", {{"DOMTERM", ""}}, 0},
        {"WT_SESSION", {{"WT_SESSION", "abc"}}, 1},
        {"empty WT_SESSION", {{"WT_SESSION", ""}}, 0},
        {"iTerm.app", {{"TERM_PROGRAM", "iTerm.app"}}, 1},
        {"iterm.app lower case", {{"TERM_PROGRAM", "iterm.app"}}, 0},
        {"WezTerm", {{"TERM_PROGRAM", "WezTerm"}}, 1},
        {"vscode", {{"TERM_PROGRAM", "vscode"}}, 1},
        {"Apple_Terminal", {{"TERM_PROGRAM", "Apple_Terminal"}}, 0},
        {"XTERM-KITTY upper case", {{"TERM", "XTERM-KITTY"}}, 1},
        {"xterm-kitty", {{"TERM", "xterm-kitty"}}, 1},
        {"xterm-256color", {{"TERM", "xterm-256color"}}, 0},
        {"VTE 4999", {{"VTE_VERSION", "4999"}}, 0},
        {"VTE 5000", {{"VTE_VERSION", "5000"}}, 1},
        {"VTE 6003", {{"VTE_VERSION", "6003"}}, 1},
        {"VTE trailing letters", {{"VTE_VERSION", "6000abc"}}, 0},
        {"VTE empty", {{"VTE_VERSION", ""}}, 0},
        {"VTE not a number", {{"VTE_VERSION", "new"}}, 0},
    };
    for (const Osc8Case &c : cases) {
        EXPECT_EQ(tavlo::cli::detect_osc8(lookup(c.env)), c.expected) << c.name;
    }
}

struct WidthCase {
    const char *columns;  // nullptr: unset
    int fallback;
    int expected;
};

// COLUMNS is taken only when all of it reads as a number from 1 to 10000, with a leading space or
// plus sign allowed, so "120x", "0", "-5" and "10001" fall back. A fallback of zero or below, as
// in the rows with 0 and -3, is replaced by 80.
constexpr WidthCase kWidthCases[] = {
    {nullptr, 80, 80}, {"", 80, 80},      {"120", 80, 120},  {" 120", 80, 120}, {"+120", 80, 120},
    {"0", 80, 80},     {"10001", 80, 80}, {"10000", 80, 10000}, {"1", 80, 1},   {"wide", 80, 80},
    {"120x", 80, 80},  {"-5", 80, 80},    {nullptr, 0, 80},  {"abc", -3, 80},   {nullptr, 100, 100},
};

TEST(TerminalProbe, WidthWithoutTerminalComesFromColumns) {
    const int fd = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    for (const WidthCase &c : kWidthCases) {
        Env env;
        if (c.columns != nullptr) env["COLUMNS"] = c.columns;
        EXPECT_EQ(tavlo::cli::terminal_width(fd, c.fallback, lookup(env)), c.expected)
            << (c.columns ? c.columns : "(unset)") << " fallback " << c.fallback;
    }
    ::close(fd);
}

// A pseudo-terminal whose window size the test sets.
class PseudoTerminal {
public:
    // If any step fails, the slave descriptor stays -1, ok() is false and the test skips. O_NOCTTY
    // keeps the terminal from becoming the test's controlling terminal.
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    }
    ~PseudoTerminal() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    bool ok() const { return slave_ >= 0; }
    int fd() const { return slave_; }
    void set_columns(unsigned short columns) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        ioctl(slave_, TIOCSWINSZ, &size);
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

// With the window at 132 columns and COLUMNS at 120, the terminal wins. A window of 0 columns
// counts as no answer, so COLUMNS is used, and without it the fallback 80.
TEST(TerminalProbe, TerminalColumnsComeFirst) {
    PseudoTerminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal available";
    const Env columns{{"COLUMNS", "120"}};
    terminal.set_columns(132);
    EXPECT_EQ(tavlo::cli::terminal_width(terminal.fd(), 80, lookup(columns)), 132);
    // A terminal that reports no columns falls through to COLUMNS.
    terminal.set_columns(0);
    EXPECT_EQ(tavlo::cli::terminal_width(terminal.fd(), 80, lookup(columns)), 120);
    EXPECT_EQ(tavlo::cli::terminal_width(terminal.fd(), 80, lookup(Env{})), 80);
}

}  // namespace
