// User defaults from the configuration file: where it is found, how its
// lines read, that the command line wins, and the errors a bad line gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config_file.h"
#include "subprocess.h"

namespace {

using tavlo_test::run_tavlo;
using tavlo_test::TempDir;

// Writes a configuration file into a temporary directory, points the executable at it through
// XDG_CONFIG_HOME or HOME, and compares the output with runs given the same settings on the
// command line. Lines hold a name and, after =, a value, with blanks, CRLF endings, blank lines
// and # comments allowed. Flags may omit the value, later lines override earlier ones, and the
// command line overrides the file. kDocument has a heading and a paragraph long enough to wrap, so
// width and style changes show.
const std::string kDocument = "# Title\n\nSome *words* in a paragraph that is long enough to wrap twice.\n";

// A configuration directory holding `content` as tavlo/config.
struct ConfigHome {
    TempDir dir;
    // The tavlo directory is created first because the file sits one level below the configuration
    // home.
    explicit ConfigHome(const std::string &content) {
        std::filesystem::create_directories(dir.file("tavlo"));
        dir.write("tavlo/config", content);
    }
    std::vector<std::string> env() const { return {"XDG_CONFIG_HOME=" + dir.path()}; }
    std::string path() const { return dir.file("tavlo/config"); }
};

// Expects success with an empty stderr, so a stray warning from reading the configuration also
// fails.
std::string render(const std::vector<std::string> &args, const std::vector<std::string> &env = {}) {
    const auto result = run_tavlo(args, kDocument, env);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
}

// boring = off matches giving no -b at all. The last check shows the file's theme or osc8 took
// effect, not just its width. --no-config also works as the prefix --no-c after other options.
TEST(ConfigFile, SetsDefaultsThatTheCommandLineOverrides) {
    const ConfigHome home(
        "# my defaults\n"
        "\n"
        "theme = nord\n"
        "  width=30  \r\n"
        "boring = off\n"
        "osc8 = off\n");
    const auto env = home.env();
    EXPECT_EQ(render({}, env), render({"-t", "nord", "-w", "30", "--osc8", "off"}));
    EXPECT_EQ(render({"-w", "50"}, env), render({"-t", "nord", "-w", "50", "--osc8", "off"}));
    EXPECT_EQ(render({"-t", "dracula"}, env), render({"-t", "dracula", "-w", "30", "--osc8", "off"}));
    EXPECT_EQ(render({"--no-config", "-w", "30"}, env), render({"-w", "30"}));
    EXPECT_EQ(render({"-w", "30", "--no-c"}, env), render({"-w", "30"}));
    EXPECT_NE(render({}, env), render({"-w", "30"}));
}

// A bare flag name, on, or yes turns the flag on; off or false turns it off; and of two lines the
// later wins.
TEST(ConfigFile, FlagsTakeOnOrOffAndTheLastLineWins) {
    const auto boring = render({"-b", "-w", "40"});
    const auto styled = render({"-w", "40"});
    ASSERT_NE(boring, styled);
    const struct {
        const char *config;
        const std::string &expected;
    } cases[] = {
        {"boring\n", boring},
        {"boring = on\n", boring},
        {"boring = yes\nwidth = 40\n", boring},
        {"boring = on\nboring = off\n", styled},
        {"boring = false\n", styled},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.config);
        const ConfigHome home(c.config);
        EXPECT_EQ(render({"-w", "40"}, home.env()), c.expected);
    }
}

// extended = on must match --extended exactly and differ from the default for a document using the
// extensions.
TEST(ConfigFile, TurnsTheMarkdownExtensionsOn) {
    const std::string document = "Title\n===\n\n![logo](p.png)\n";
    const ConfigHome home("extended = on\n");
    const auto configured = run_tavlo({"-b"}, document, home.env());
    EXPECT_EQ(configured.out, run_tavlo({"-b", "--extended"}, document).out);
    EXPECT_NE(configured.out, run_tavlo({"-b"}, document).out);
}

// Each bad line exits 2 with empty stdout and a message of the form "tavlo: PATH:LINE: reason".
// Lines are counted from 1, comments included. A name without a value, command-line-only options
// and an empty name are all refused.
TEST(ConfigFile, ABadLineIsAUsageErrorNamingTheFileAndLine) {
    const struct {
        const char *config;
        const char *message;  // after "tavlo: PATH:"
    } cases[] = {
        {"theme = nord\nwidht = 40\n", "2: unknown option 'widht'\n"},
        {"width = wide\n", "1: invalid width: wide\n"},
        {"# ok\nwidth = 0\n", "2: invalid width: 0\n"},
        {"osc8 = sometimes\n", "1: invalid OSC8 mode: sometimes\n"},
        {"theme = nope\n", "1: unknown theme nope\n"},
        {"theme\n", "1: option 'theme' needs a value\n"},
        {"theme =\n", "1: option 'theme' needs a value\n"},
        {"boring = maybe\n", "1: option 'boring' takes on or off\n"},
        {"output = /tmp/x\n", "1: option 'output' is for the command line only\n"},
        {"help\n", "1: option 'help' is for the command line only\n"},
        {"= 3\n", "1: unknown option ''\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.config);
        const ConfigHome home(c.config);
        const auto result = run_tavlo({}, kDocument, home.env());
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "tavlo: " + home.path() + ":" + c.message);
        // Skipped, the same file is no error.
        EXPECT_EQ(run_tavlo({"--no-config"}, kDocument, home.env()).status, 0);
    }
}

// config_path takes a lookup for environment variables. XDG_CONFIG_HOME is used only when set,
// non-empty and absolute; otherwise HOME/.config is used, and with neither there is no path.
TEST(ConfigFile, IsFoundUnderXdgConfigHomeElseHome) {
    using tavlo::cli::config_path;
    auto lookup = [](const char *xdg, const char *home) {
        return [=](const char *name) -> const char * {
            if (std::string_view(name) == "XDG_CONFIG_HOME") return xdg;
            if (std::string_view(name) == "HOME") return home;
            return nullptr;
        };
    };
    EXPECT_EQ(config_path(lookup("/x", "/h")), "/x/tavlo/config");
    EXPECT_EQ(config_path(lookup("", "/h")), "/h/.config/tavlo/config");
    EXPECT_EQ(config_path(lookup("relative", "/h")), "/h/.config/tavlo/config");
    EXPECT_EQ(config_path(lookup(nullptr, "/h")), "/h/.config/tavlo/config");
    EXPECT_EQ(config_path(lookup(nullptr, nullptr)), std::nullopt);

    // Through HOME, in the tool itself; a missing file or directory is no error.
    TempDir home;
    std::filesystem::create_directories(home.file(".config/tavlo"));
    home.write(".config/tavlo/config", "width = 30\n");
    EXPECT_EQ(render({}, {"HOME=" + home.path()}), render({"-w", "30"}));
    EXPECT_EQ(render({"-w", "30"}, {"HOME=" + home.file("missing")}), render({"-w", "30"}));
}

TEST(ConfigFile, AnUnreadableFileIsAnError) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("tavlo/config"));  // a directory where the file should be
    const auto result = run_tavlo({}, kDocument, {"XDG_CONFIG_HOME=" + dir.path()});
    // Unlike a missing file, an unreadable one exits 2 with the system's error text.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "tavlo: read config " + dir.file("tavlo/config") + ": Is a directory\n");
}

}  // namespace
