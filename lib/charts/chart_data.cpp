// Chart bodies: "label, value" lines into labelled values.
#include "charts/chart_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/char_class.h"
#include "core/display_width.h"
#include "core/line_scan.h"
#include "core/saturating.h"
#include "core/text_sanitize.h"

namespace tavlo {
namespace {

constexpr std::size_t kFirstItemCapacity = 8;
constexpr std::size_t kFirstLabelCapacity = 256;
constexpr std::size_t kValueFirstCapacity = 64;

using chars::is_blank;

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (is_blank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// A NUL-terminated copy of the value text, for strtod; reused across lines.
class ValueText {
public:
    explicit ValueText(Emitter &emitter) : emitter_(emitter), buffer_(emitter.pool_view) {}

    const char *copy(std::string_view text) {
        if (failed(buffer_.reserve(text.size() + 1, kValueFirstCapacity))) {
            (void)record_out_of_memory(emitter_);
            return nullptr;
        }
        if (!text.empty()) std::memcpy(buffer_.data(), text.data(), text.size());
        buffer_.data()[text.size()] = '\0';
        return buffer_.data();
    }

private:
    Emitter &emitter_;
    OwnedBuffer buffer_;
};

enum class ValueRead { number, rejected, out_of_memory };

// Integers of up to 15 digits are exact as doubles: the common value is
// read without the copy strtod needs.
constexpr std::size_t kExactDigits = 15;

bool read_small_integer(std::string_view text, double &value) {
    if (text.empty() || text.size() > kExactDigits) return false;
    uint64_t number = 0;
    for (const char c : text) {
        if (!chars::is_digit(c)) return false;
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    value = static_cast<double>(number);
    return true;
}

// The number of a value text: the whole text must be one finite,
// non-negative number, blanks after it allowed. The copy's terminator is
// the only NUL that may end it: one inside the text is a byte that follows
// the number.
ValueRead read_value(ValueText &scratch, std::string_view text, double &value) {
    if (read_small_integer(text, value)) return ValueRead::number;
    const char *copy = scratch.copy(text);
    if (copy == nullptr) return ValueRead::out_of_memory;
    char *end = nullptr;
    const double number = std::strtod(copy, &end);
    if (end == copy) return ValueRead::rejected;
    while (is_blank(*end)) ++end;
    if (end != copy + text.size() || !std::isfinite(number) || number < 0) return ValueRead::rejected;
    value = number + 0.0;  // a negative zero reads as zero
    return ValueRead::number;
}

// Copies `length` bytes of label text from `text` to `out` with every tab
// written as the spaces up to the next tab stop, counted from the label's
// start; returns the bytes written. The text may lie in `out`'s own room as
// long as it starts kTabStop - 1 bytes per tab after `out`: a tab adds at
// most that many, so the writing never overtakes the reading.
std::size_t expand_label_tabs(const char *text, std::size_t length, char *out) {
    std::size_t written = 0;
    int column = 0;
    while (length > 0) {
        const auto *tab = static_cast<const char *>(std::memchr(text, '\t', length));
        const std::size_t run = tab == nullptr ? length : static_cast<std::size_t>(tab - text);
        std::memmove(out + written, text, run);
        written += run;
        column += text_width(out + written - run, run);
        if (tab == nullptr) break;
        const int spaces = spaces_to_tab_stop(column);
        std::memset(out + written, ' ', static_cast<std::size_t>(spaces));
        written += static_cast<std::size_t>(spaces);
        column += spaces;
        text += run + 1;
        length -= run + 1;
    }
    return written;
}

// Printable ASCII: already safe, no tabs, one column a byte.
bool is_plain_label(std::string_view label) {
    return chars::printable_ascii_run(label.data(), label.size()) == label.size();
}

}  // namespace

bool ChartData::add(std::string_view label, double value) {
    if (!is_plain_label(label)) return add_copy(label, value);
    const auto offset = static_cast<uint64_t>(label.data() - body_.data());
    const auto length = static_cast<uint32_t>(std::min(label.size(), ChartItem::kLabelMax));
    if (failed(items_.push_back(ChartItem{value, offset, length, 0}, kFirstItemCapacity))) {
        (void)record_out_of_memory(emitter_);
        return false;
    }
    value_max_ = std::max(value_max_, value);
    label_width_max_ = std::max(label_width_max_, width_of_count(length));
    return true;
}

// A label with bytes that are not safe as they stand, or tabs, is kept made
// safe with its tabs written as the spaces a terminal would show.
bool ChartData::add_copy(std::string_view label, double value) {
    if (failed(items_.reserve(items_.size() + 1, kFirstItemCapacity))) {
        (void)record_out_of_memory(emitter_);
        return false;
    }
    const auto tabs = static_cast<std::size_t>(std::count(label.begin(), label.end(), '\t'));
    const std::size_t tab_room = tabs * (kTabStop - 1);
    const std::size_t safe_size = sanitize_whole(label.data(), label.size(), nullptr);
    if (failed(labels_.reserve(labels_.size() + tab_room + safe_size + 1, kFirstLabelCapacity))) {
        (void)record_out_of_memory(emitter_);
        return false;
    }
    const uint64_t offset = labels_.size();
    char *stored = labels_.data() + offset;
    sanitize_whole(label.data(), label.size(), stored + tab_room);
    const std::size_t expanded = tabs == 0 ? safe_size : expand_label_tabs(stored + tab_room, safe_size, stored);
    const std::size_t size = std::min(expanded, ChartItem::kLabelMax);
    labels_.resize_within(offset + size);
    (void)items_.push_back(ChartItem{value, offset | ChartItem::kLabelCopied, static_cast<uint32_t>(size), 0},
                           kFirstItemCapacity);
    value_max_ = std::max(value_max_, value);
    label_width_max_ = std::max(label_width_max_, text_width(stored, size));
    return true;
}

Result parse_chart_body(Emitter &emitter, std::string_view body, ChartData &data) {
    data.begin(body);
    ValueText scratch(emitter);
    while (!body.empty()) {
        // The line's first comma, then its end: two short searches.
        const std::size_t comma = scan::first_of_either(body.data(), body.size(), ',', '\n');
        const bool has_comma = comma < body.size() && body[comma] == ',';
        const std::size_t line_end =
            has_comma ? comma + 1 + scan::first_of_either(body.data() + comma + 1, body.size() - comma - 1, '\n', '\n')
                      : comma;
        const std::string_view line = body.substr(0, line_end);
        body.remove_prefix(std::min(line_end + 1, body.size()));
        if (!has_comma) continue;
        double value = 0;
        switch (read_value(scratch, trim(line.substr(comma + 1)), value)) {
        case ValueRead::out_of_memory:
            return Result::failed;
        case ValueRead::rejected:
            continue;
        case ValueRead::number:
            break;
        }
        const std::string_view label = trim(line.substr(0, comma));
        if (label.empty()) continue;
        if (!data.add(label, value)) return Result::failed;
    }
    return Result::ok;
}

}  // namespace tavlo
