// The hyperlink check of the HTML writer.
#include "html/link_check.h"

#include <array>

#include "core/char_class.h"

namespace tavlo {
namespace {

using chars::is_digit;
using chars::is_letter;

// Compares without regard to ASCII case against a name already in lower case; only 'A' to 'Z' are
// folded, so "HTTPS" matches "https", and a length difference fails at once.
bool equals_folded(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

// A scheme is a letter followed by letters, digits, '+', '-' or '.'; an empty one is refused.
bool is_scheme(std::string_view scheme) {
    if (scheme.empty() || !is_letter(scheme[0])) return false;
    for (char c : scheme) {
        if (!is_letter(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

constexpr std::array<std::string_view, 4> kRefused = {"javascript", "data", "vbscript", "file"};
constexpr std::array<std::string_view, 3> kKnown = {"http", "https", "mailto"};

bool listed(std::string_view scheme, const auto &names) {
    for (std::string_view name : names) {
        if (equals_folded(scheme, name)) return true;
    }
    return false;
}

}  // namespace

bool link_accepted(std::string_view uri) {
    for (char c : uri) {
        const auto byte = static_cast<unsigned char>(c);
        // A space (32), every control byte below it and DEL (127) refuse the whole link.
        if (byte <= 32 || byte == 127) return false;
    }
    return destination_accepted(uri);
}

bool destination_accepted(std::string_view uri) {
    const std::size_t colon = uri.find(':');
    if (colon == std::string_view::npos) return true;
    // A '#', '/' or '?' before the first colon puts that colon in a path, query or fragment, as in
    // "a/b:c", so the reference counts as relative.
    if (uri.substr(0, colon).find_first_of("#/?") != std::string_view::npos) return true;
    const std::string_view scheme = uri.substr(0, colon);
    if (!is_scheme(scheme) || listed(scheme, kRefused)) return false;
    return listed(scheme, kKnown) || uri.substr(colon + 1).starts_with("//");
}

}  // namespace tavlo
