// The executable end to end: the write trace against standard output, and
// output that does not depend on how the input is read.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "split_cases.h"
#include "subprocess.h"

namespace {

using tavlo_test::read_file;
using tavlo_test::run_tavlo;
using tavlo_test::TempDir;

const std::string kDocument = std::string(TAVLO_FIXTURES) + "/cli/streaming.md";

// Takes six bits per character and emits a byte whenever eight or more are pending, stopping at
// the first '='; "TWE=" gives 'M' after two characters and 'a' after the third. Older bits shift
// out of the unsigned buffer unread, since only the low ones are masked. Characters outside the
// alphabet must be rejected first, as parse_record does.
std::string base64_decode(const std::string &text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        buffer = (buffer << 6) | static_cast<unsigned>(alphabet.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// seq and bytes are the record's counters as written; data_b64 keeps the payload still encoded.
struct TraceRecord {
    unsigned long seq = 0;
    unsigned long bytes = 0;
    std::string data_b64;
};

// Parses one record of the exact form the trace writes; nothing on any
// deviation (other keys, order, spaces, characters outside base64).
std::optional<TraceRecord> parse_record(std::string_view line) {
    // Consumes text from the front of line only on an exact match, so each call advances through
    // the record.
    auto literal = [&line](std::string_view text) {
        if (!line.starts_with(text)) return false;
        line.remove_prefix(text.size());
        return true;
    };
    // Reads the longest run of decimal digits, leading zeros included, and fails when there is
    // none.
    auto number = [&line](unsigned long &value) {
        std::size_t digits = 0;
        value = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
            value = value * 10 + static_cast<unsigned long>(line[digits++] - '0');
        }
        line.remove_prefix(digits);
        return digits > 0;
    };
    TraceRecord record;
    // Keys must come in exactly this order, with format "ansi" and op "emit"; any space or other
    // key ends the match.
    if (!literal("{\"seq\":") || !number(record.seq) ||
        !literal(",\"format\":\"ansi\",\"op\":\"emit\",\"bytes\":") || !number(record.bytes) ||
        !literal(",\"data_b64\":\"")) {
        return std::nullopt;
    }
    const std::size_t quote = line.find('"');
    // The first quote after the payload must be followed by "}" and nothing else, so trailing text
    // also rejects the record.
    if (quote == std::string_view::npos || line.substr(quote) != "\"}") return std::nullopt;
    record.data_b64 = std::string(line.substr(0, quote));
    // Before the first '=' only alphabet characters pass; from it on only '='. "QQ==" is accepted,
    // "Q=Q=" is not.
    const std::size_t padding = record.data_b64.find('=');
    for (std::size_t i = 0; i < record.data_b64.size(); ++i) {
        const char c = record.data_b64[i];
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                              c == '+' || c == '/';
        if (padding != std::string::npos && i >= padding ? c != '=' : !alphabet) return std::nullopt;
    }
    // More than two padding characters cannot occur in base64, so they reject the record.
    if (padding != std::string::npos && record.data_b64.size() - padding > 2) return std::nullopt;
    return record;
}

// Checks every record of a trace and returns the emitted bytes, concatenated.
std::string replay_trace(const std::string &trace) {
    std::string bytes;
    unsigned long expected_seq = 1;
    std::size_t start = 0;
    // Each record must end in a line end; the loop stops at the first failing line after reporting
    // it.
    while (start < trace.size()) {
        const std::size_t end = trace.find('\n', start);
        EXPECT_NE(end, std::string::npos) << "record without a line end";
        if (end == std::string::npos) break;
        const std::string line = trace.substr(start, end - start);
        const auto record = parse_record(line);
        EXPECT_TRUE(record.has_value()) << line;
        if (!record) break;
        // Sequence numbers start at 1 and must rise by one per record.
        EXPECT_EQ(record->seq, expected_seq++);
        EXPECT_EQ(record->data_b64.size() % 4, 0u) << line;
        const std::string data = base64_decode(record->data_b64);
        EXPECT_EQ(record->bytes, data.size()) << line;
        // A record carrying no bytes fails the test even if its count says zero.
        EXPECT_FALSE(data.empty()) << "zero-length emission traced";
        bytes += data;
        start = end + 1;
    }
    return bytes;
}

// For each option set the trace goes once to a file and once to standard error ("-"); both runs
// must print the same output, each trace must replay it, and the two traces must match byte for
// byte.
TEST(CliEndToEnd, TraceReplaysStandardOutput) {
    const std::vector<std::vector<std::string>> variants = {
        {"-w", "40"},
        {"-w", "30", "-b", "--margin-left", "2", "--margin-right=3"},
        {"-w", "60", "-8", "on", "--table-wire", "space", "--table-buffer", "row", "-t", "dracula"},
        {"-w", "25", "--simulate-chunk", "1"},
    };
    for (const auto &variant : variants) {
        SCOPED_TRACE(testing::PrintToString(variant));
        TempDir dir;
        auto args = variant;
        // Document and trace option come after the variant's own options.
        args.insert(args.end(), {kDocument, "--trace-writes", dir.file("trace.ndjson")});
        const auto to_file = run_tavlo(args);
        ASSERT_EQ(to_file.status, 0) << to_file.err;
        EXPECT_EQ(to_file.err, "");
        EXPECT_FALSE(to_file.out.empty());
        EXPECT_EQ(replay_trace(dir.read("trace.ndjson")), to_file.out);

        args = variant;
        args.insert(args.end(), {kDocument, "--trace-writes=-"});
        const auto on_stderr = run_tavlo(args);
        ASSERT_EQ(on_stderr.status, 0);
        EXPECT_EQ(on_stderr.out, to_file.out);
        EXPECT_EQ(replay_trace(on_stderr.err), on_stderr.out);
        // Standard error holds the trace and nothing else, or this comparison fails.
        EXPECT_EQ(on_stderr.err, dir.read("trace.ndjson"));
    }
}

// The documents of split_cases.h give the same output for any read size.
TEST(CliEndToEnd, OutputDoesNotDependOnReadSizes) {
    // Each case is rendered whole, then with each read size given by -S; 4096 is read in one
    // piece.
    for (const auto &c : tavlo_test::split_cases()) {
        SCOPED_TRACE(c.name);
        const auto whole = run_tavlo({"-w", "36"}, c.document);
        ASSERT_EQ(whole.status, 0) << whole.err;
        for (const char *chunk : {"1", "2", "3", "7", "4096"}) {
            const auto chunked = run_tavlo({"-w", "36", "-S", chunk}, c.document);
            EXPECT_EQ(chunked.status, 0);
            EXPECT_EQ(chunked.out, whole.out) << "chunk " << chunk;
        }
    }
    // The sample through a pipe, each piece read on its own.
    const auto whole_sample = run_tavlo({"-w", "36"}, tavlo_test::kSplitSample);
    const std::string sample = tavlo_test::kSplitSample;
    for (std::size_t size : {std::size_t{3}, std::size_t{64}}) {
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < sample.size(); at += size) pieces.push_back(sample.substr(at, size));
        const auto streamed = tavlo_test::run_tavlo_streamed({"-w", "36"}, pieces);
        EXPECT_EQ(streamed.result.status, 0);
        EXPECT_EQ(streamed.result.out, whole_sample.out) << "pieces of " << size;
    }
    // A file read in chunks, simulation with a tiny real delay, and the
    // document on standard input.
    const auto whole = run_tavlo({"-w", "36", kDocument});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const auto chunked = run_tavlo({"-w", "36", "-S", "3", kDocument});
    EXPECT_EQ(chunked.status, 0);
    EXPECT_EQ(chunked.out, whole.out);
    const auto simulated = run_tavlo({"-w", "36", "--simulate-delay", "1ns", "-S", "64", kDocument});
    EXPECT_EQ(simulated.status, 0);
    EXPECT_EQ(simulated.out, whole.out);
    // Simulation reading standard input instead of a named file.
    const auto piped = run_tavlo({"-w", "36", "--simulate", "--simulate-delay", "1ns"}, read_file(kDocument));
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, whole.out);
}

// With -o the output goes only to the file, leaving standard output empty.
TEST(CliEndToEnd, OutputFileAndStandardOutputAgree) {
    TempDir dir;
    const auto to_stdout = run_tavlo({"-w", "44", kDocument});
    const auto to_file = run_tavlo({"-w", "44", kDocument, "-o", dir.file("out.txt")});
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(dir.read("out.txt"), to_stdout.out);
    // The title option does nothing for ANSI output.
    EXPECT_EQ(run_tavlo({"-T", "x", "-w", "44", kDocument}).out, to_stdout.out);
    // The same document from standard input.
    EXPECT_EQ(run_tavlo({"-w", "44"}, read_file(kDocument)).out, to_stdout.out);
}

// env holds NAME=value entries for the run; args are its options.
struct EnvCase {
    const char *name;
    std::vector<std::string> env;
    std::vector<std::string> args;
    std::vector<std::string> same_as;  // arguments giving the same output with no environment
};

// Width and hyperlink defaults come from the environment; each case must
// equal the run that states the setting explicitly.
TEST(CliEndToEnd, EnvironmentDefaults) {
    const std::string links = "See [the site](https://example.com) and <https://example.org>.\n";
    const EnvCase cases[] = {
        {"COLUMNS sets the width", {"COLUMNS=30"}, {}, {"-w", "30"}},
        {"COLUMNS 0 falls back to 80", {"COLUMNS=0"}, {}, {"-w", "80"}},
        {"COLUMNS 10001 falls back to 80", {"COLUMNS=10001"}, {}, {"-w", "80"}},
        {"COLUMNS not a number", {"COLUMNS=wide"}, {}, {"-w", "80"}},
        {"-w beats COLUMNS", {"COLUMNS=30"}, {"-w", "50"}, {"-w", "50"}},
        {"DOMTERM enables OSC 8", {"DOMTERM=1"}, {}, {"-8", "on"}},
        {"kitty enables OSC 8", {"TERM=XTERM-KITTY"}, {}, {"-8", "on"}},
        {"OSC8=0 wins", {"OSC8=0", "TERM_PROGRAM=WezTerm"}, {}, {"-8", "off"}},
        {"-8 off beats the environment", {"WT_SESSION=x"}, {"-8", "off"}, {"-8", "off"}},
        {"-8 auto detects again", {}, {"-8", "on", "-8", "auto"}, {"-8", "off"}},
        {"-8 auto with VTE 5000", {"VTE_VERSION=5000"}, {"-8", "off", "--osc8=auto"}, {"-8", "on"}},
    };
    // Each case runs with its environment and options and must equal the run of same_as, with no
    // error text.
    for (const EnvCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = read_file(kDocument) + links;
        const auto got = run_tavlo(c.args, input, c.env);
        const auto expected = run_tavlo(c.same_as, input);
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.err, "");
        EXPECT_EQ(got.out, expected.out);
    }
    // The cases above must tell the settings apart at all.
    const std::string input = read_file(kDocument) + links;
    // Without these, a width or -8 setting with no effect would let every case above pass.
    EXPECT_NE(run_tavlo({"-w", "30"}, input).out, run_tavlo({"-w", "80"}, input).out);
    EXPECT_NE(run_tavlo({"-8", "on"}, input).out, run_tavlo({"-8", "off"}, input).out);
}

}  // namespace
