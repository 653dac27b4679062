// Checks that terminal output holds nothing a document could have injected:
// the only escape sequences are the renderer's own SGR styles
// ("\e[" digits and ";" "m") and OSC 8 hyperlinks ("\e]8;;" target "\e\\"
// with every target byte printable ASCII), and once they are removed no
// control remains but tab and line feed, and the rest is well-formed UTF-8
// without C1 controls.
#pragma once

#include <string>
#include <string_view>

namespace tavlo::test {

// The first fault, described with its offset, or "" when the output is safe.
std::string terminal_output_fault(std::string_view output);

// The output with the renderer's own sequences removed (what a reader sees,
// tabs and line feeds included). Unknown sequences are kept.
std::string strip_own_sequences(std::string_view output);

}  // namespace tavlo::test
