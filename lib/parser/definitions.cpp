// Link reference definitions ("[label]: destination"), with the extensions:
// the line is read whole and becomes one TOKEN_LINK_DEFINITION carrying the
// label and the destination, for the renderer to keep and to show.
#include <cstring>
#include <string_view>

#include "parser/block_parser_helpers.h"

namespace tavlo {
namespace {

// What is kept of a definition line beyond its label: the destination is
// all a reader needs, and a line of any length costs no more.
constexpr std::size_t kDefinitionRestLimit = 4096;

// The destination: "<...>", or the bytes up to the first blank, after
// leading blanks; a title after it is not kept.
std::string_view destination_of(std::string_view rest) {
    const std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    rest.remove_prefix(start);
    if (rest.front() == '<') {
        const std::size_t close = rest.find('>');
        if (close != std::string_view::npos) return rest.substr(1, close - 1);
    }
    return rest.substr(0, rest.find_first_of(" \t"));
}

}  // namespace

Status open_definition(BlockParser &p, std::size_t label_from, std::size_t label_length) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    bs.definition.length = 0;
    bs.definition_label = label_length;
    // The head holds "[", the label, "]:" and perhaps more.
    const std::size_t rest = label_from + label_length + 2;
    if (Status s = body_append(p, bs.definition, ls.head + label_from, label_length)) return s;
    if (Status s = body_append(p, bs.definition, ls.head + rest, ls.head_len - rest)) return s;
    ls.head_len = 0;
    ls.streaming = true;
    ls.line_kind = LineKind::definition;
    return STATUS_OK;
}

Status definition_byte(BlockParser &p, unsigned char byte) {
    BlockState &bs = *p.block;
    if (bs.definition.length - bs.definition_label >= kDefinitionRestLimit) return STATUS_OK;
    const char c = static_cast<char>(byte);
    return body_append(p, bs.definition, &c, 1);
}

Status emit_definition(BlockParser &p) {
    BlockState &bs = *p.block;
    const std::string_view line(bs.definition.data, bs.definition.length);
    const std::string_view label = line.substr(0, bs.definition_label);
    const std::string_view destination = destination_of(line.substr(bs.definition_label));
    // The token carries the label followed by the destination; param is
    // the label's length.
    if (!destination.empty()) std::memmove(bs.definition.data + label.size(), destination.data(), destination.size());
    bs.definition.length = label.size() + destination.size();
    return emit(p, TOKEN_LINK_DEFINITION, bs.definition.data, bs.definition.length,
                static_cast<int32_t>(label.size()));
}

}  // namespace tavlo
