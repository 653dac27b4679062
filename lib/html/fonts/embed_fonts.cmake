# Writes a C++ source holding a binary file as a constant byte array, using
# nothing but CMake itself:
#   cmake -DINPUT=<file> -DOUTPUT=<source> -DSYMBOL=<name> -P embed_fonts.cmake
# The array is tavlo::font_data::<name> and its size <name>_size.
if(NOT INPUT OR NOT OUTPUT OR NOT SYMBOL)
  message(FATAL_ERROR "embed_fonts.cmake needs INPUT, OUTPUT and SYMBOL")
endif()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
# Sixteen bytes (32 hex digits) per line, then every pair of hex digits
# becomes an initialiser.
string(REGEX REPLACE "(................................)" "\\1\n" lines "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${lines}")
get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${input_name} by embed_fonts.cmake; do not edit.\n"
  "#include <cstddef>\n\n"
  "namespace tavlo::font_data {\n\n"
  "extern const unsigned char ${SYMBOL}[] = {\n${bytes}\n};\n"
  "extern const std::size_t ${SYMBOL}_size = ${byte_count};\n\n"
  "}  // namespace tavlo::font_data\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
