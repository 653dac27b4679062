// Code colouring on KSyntaxHighlighting, built as the module the library
// opens on first use (engine_module.h): its syntax definitions, each line
// highlighted from the state the previous line left. The engine's rules say
// which style each piece of a line has; the style becomes a CodeKind for
// the byte range the piece covers in the UTF-8 line.
//
// Only the engine's Qt Core types are used: nothing here makes an
// application object, touches a display or starts a thread.
#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/State>
#include <KSyntaxHighlighting/Theme>
#include <QString>
#include <QStringView>
#include <QVector>

#include <algorithm>
#include <array>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "highlight/code_highlighter.h"
#include "highlight/engine_module.h"

namespace ksh = KSyntaxHighlighting;

namespace tavlo {
namespace {

using Style = ksh::Theme::TextStyle;

constexpr CodeKind kind_of(Style style) {
    switch (style) {
    case Style::Keyword:
    case Style::ControlFlow:
        return CodeKind::keyword;
    case Style::DataType:
    case Style::BuiltIn:
    case Style::Extension:
        return CodeKind::type;
    case Style::Char:
    case Style::String:
    case Style::VerbatimString:
    case Style::SpecialString:
        return CodeKind::string;
    case Style::DecVal:
    case Style::BaseN:
    case Style::Float:
    case Style::Constant:
        return CodeKind::number;
    case Style::Comment:
    case Style::Documentation:
    case Style::CommentVar:
    case Style::RegionMarker:
        return CodeKind::comment;
    case Style::Function:
        return CodeKind::function;
    case Style::Operator:
        return CodeKind::operator_;
    case Style::Preprocessor:
    case Style::Import:
    case Style::Attribute:
    case Style::Annotation:
        return CodeKind::preprocessor;
    case Style::SpecialChar:
        return CodeKind::special;
    case Style::Information:
    case Style::Warning:
    case Style::Alert:
    case Style::Error:
        return CodeKind::alert;
    default:
        return CodeKind::plain;
    }
}

// Short names people write after a fence, and the definition each means.
// Names not here are looked up as definition names, then as a file's
// extension, then as a file name ("Makefile", "CMakeLists.txt").
constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
    {"py", "Python"},          {"python3", "Python"},     {"js", "JavaScript"},
    {"node", "JavaScript"},    {"mjs", "JavaScript"},     {"cjs", "JavaScript"},
    {"jsx", "JavaScript React (JSX)"},                    {"ts", "TypeScript"},
    {"tsx", "TypeScript React (TSX)"},                    {"sh", "Bash"},
    {"shell", "Bash"},         {"console", "Bash"},       {"shellsession", "Bash"},
    {"cpp", "C++"},            {"cxx", "C++"},            {"cc", "C++"},
    {"hpp", "C++"},            {"rs", "Rust"},            {"golang", "Go"},
    {"yml", "YAML"},           {"patch", "Diff"},         {"htm", "HTML"},
    {"make", "Makefile"},      {"mk", "Makefile"},        {"docker", "Dockerfile"},
    {"rb", "Ruby"},            {"cs", "C#"},              {"csharp", "C#"},
    {"kt", "Kotlin"},          {"pl", "Perl"},            {"r", "R Script"},
    {"hs", "Haskell"},         {"ini", "INI Files"},      {"ps1", "PowerShell"},
    {"tex", "LaTeX"},          {"md", "Markdown"},        {"objc", "Objective-C"},
    {"tf", "Terraform"},       {"asm", "GNU Assembler"},
};

// Words that name plain text: never coloured.
constexpr std::string_view kPlainWords[] = {"text", "txt", "plain", "plaintext", "output", "none"};

// The language word of an info string: its first word, lower case, without
// a leading "." or "{" (as in "{.python}") and without the backticks that
// make a fence longer than three.
std::string language_word(std::string_view info) {
    const std::size_t start = std::min(info.find_first_not_of(" \t`{."), info.size());
    std::size_t end = start;
    while (end < info.size() && info[end] != ' ' && info[end] != '\t' && info[end] != ',' &&
           info[end] != '{' && info[end] != '}') {
        ++end;
    }
    std::string word(info.substr(start, end - start));
    for (char &c : word) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return word;
}

// One repository for the process: loading the definitions' index takes
// tens of milliseconds, so it is done once, when the first block asks.
const ksh::Repository &repository() {
    static const ksh::Repository repo;
    return repo;
}

ksh::Definition look_up_definition(const std::string &word) {
    const ksh::Repository &repo = repository();
    for (const std::string_view plain : kPlainWords) {
        if (word == plain) return {};
    }
    std::string_view name = word;
    for (const auto &[alias, definition] : kAliases) {
        if (word == alias) name = definition;
    }
    const QString wanted = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
    for (const ksh::Definition &definition : repo.definitions()) {
        if (definition.name().compare(wanted, Qt::CaseInsensitive) == 0) return definition;
    }
    ksh::Definition by_file = repo.definitionForFileName(QStringLiteral("x.") + wanted);
    if (by_file.isValid()) return by_file;
    return repo.definitionForFileName(wanted);
}

// The definition for a language word, looked up once per word: the lookup
// goes through every definition the repository has, and a reply from a
// model can hold many short blocks in the same language. Renderers in
// several threads share the answers.
ksh::Definition find_definition(const std::string &word) {
    static std::mutex mutex;
    static std::vector<std::pair<std::string, ksh::Definition>> found;
    const std::lock_guard<std::mutex> lock(mutex);
    for (const auto &[known, definition] : found) {
        if (known == word) return definition;
    }
    ksh::Definition definition = look_up_definition(word);
    // Words that name nothing are kept too, up to a bound against
    // documents that make up a new word for every block.
    constexpr std::size_t kKeptWords = 64;
    if (found.size() < kKeptWords) found.emplace_back(word, definition);
    return definition;
}

}  // namespace

struct CodeHighlighter final : ksh::AbstractHighlighter {
    explicit CodeHighlighter(const ksh::Definition &definition) { setDefinition(definition); }

    bool line(const char *bytes, std::size_t length, CodeKind *out) {
        std::fill(out, out + length, CodeKind::plain);
        decode(bytes, length);
        kinds = out;
        state = highlightLine(QStringView(units.data(), static_cast<qsizetype>(units.size())), state);
        kinds = nullptr;
        return true;
    }

private:
    void applyFormat(int offset, int length, const ksh::Format &format) override {
        if (kinds == nullptr || length <= 0 || offset < 0) return;
        const CodeKind kind = kind_of(format.textStyle());
        if (kind == CodeKind::plain) return;
        const std::size_t last = units.size();
        const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(offset), last);
        const std::size_t to = std::min<std::size_t>(from + static_cast<std::size_t>(length), last);
        std::fill(kinds + unit_byte[from], kinds + unit_byte[to], kind);
    }

    // UTF-16 for the engine, with the byte offset where each unit starts
    // (and the line's length after the last). A byte that does not start a
    // valid UTF-8 sequence is one U+FFFD.
    void decode(const char *bytes, std::size_t length) {
        units.clear();
        unit_byte.clear();
        std::size_t i = 0;
        while (i < length) {
            const auto b = static_cast<uint8_t>(bytes[i]);
            if (b < 0x80) {
                unit_byte.push_back(static_cast<uint32_t>(i));
                units.push_back(b);
                ++i;
                continue;
            }
            // Continuation bytes the lead byte announces (0: not a lead byte).
            const int extra = b >= 0xF0 && b < 0xF5   ? 3
                              : b >= 0xE0 && b < 0xF0 ? 2
                              : b >= 0xC2 && b < 0xE0 ? 1
                                                      : 0;
            char32_t cp = b & (0x3Fu >> extra);
            bool valid = extra > 0 && i + static_cast<std::size_t>(extra) < length;
            for (int k = 1; valid && k <= extra; ++k) {
                const auto c = static_cast<uint8_t>(bytes[i + static_cast<std::size_t>(k)]);
                valid = (c & 0xC0u) == 0x80u;
                cp = (cp << 6) | (c & 0x3Fu);
            }
            // Overlong forms, surrogates and code points past U+10FFFF.
            if (valid && ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) ||
                          (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))) {
                valid = false;
            }
            unit_byte.push_back(static_cast<uint32_t>(i));
            if (!valid) {
                units.push_back(u'\xFFFD');
                ++i;
                continue;
            }
            if (cp >= 0x10000) {
                cp -= 0x10000;
                units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
                unit_byte.push_back(static_cast<uint32_t>(i));
                units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
            } else {
                units.push_back(static_cast<char16_t>(cp));
            }
            i += static_cast<std::size_t>(extra) + 1;
        }
        unit_byte.push_back(static_cast<uint32_t>(length));
    }

    ksh::State state;
    std::vector<char16_t> units;
    std::vector<uint32_t> unit_byte;
    CodeKind *kinds = nullptr;
};

namespace {

CodeHighlighter *open_block(const char *info, std::size_t length) {
    try {
        const std::string word = language_word(std::string_view(info, length));
        if (word.empty()) return nullptr;
        const ksh::Definition definition = find_definition(word);
        if (!definition.isValid()) return nullptr;
        return new CodeHighlighter(definition);
    } catch (...) {
        return nullptr;
    }
}

bool colour_line(CodeHighlighter *highlighter, const char *bytes, std::size_t length, CodeKind *kinds) {
    try {
        return highlighter->line(bytes, length, kinds);
    } catch (...) {
        std::fill(kinds, kinds + length, CodeKind::plain);
        return false;
    }
}

void close_block(CodeHighlighter *highlighter) { delete highlighter; }

constexpr EngineModule kModule = {kEngineModuleAbi, open_block, colour_line, close_block};

}  // namespace

}  // namespace tavlo

// The module's one exported function.
extern "C" __attribute__((visibility("default"))) const tavlo::EngineModule *tavlo_highlight_engine() {
    return &tavlo::kModule;
}
