# Writes a C++ source defining a function that returns the bytes of a text
# file. Set INPUT, OUTPUT and FUNCTION (qel::name), then include this file
# (or run it with cmake -D... -P).
# Each byte is written as a hexadecimal escape, so any content survives.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
string(REGEX REPLACE "((\\\\x[0-9a-f][0-9a-f]){32})" "\\1\"\n    \"" escaped "${escaped}")
string(REGEX REPLACE "^(.*)::([^:]*)$" "\\1" namespace "${FUNCTION}")
string(REGEX REPLACE "^(.*)::([^:]*)$" "\\2" name "${FUNCTION}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT} by cmake/EmbedText.cmake; do not edit.
#include <cstddef>
#include <string_view>

namespace ${namespace} {

std::string_view ${name}() {
  static constexpr char kText[] =
    \"${escaped}\";
  return std::string_view(kText, ${size});
}

}  // namespace ${namespace}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
