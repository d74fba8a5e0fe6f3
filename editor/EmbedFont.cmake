# cmake -DINPUT=font.ttf -DOUTPUT=file.cpp -P EmbedFont.cmake: the font as a byte array.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp" "// Made at build time from ${INPUT}.\n#include \"editor/EmbeddedFont.h\"\n\n"
  "namespace larkvane::editor {\n\nconst unsigned char kDejaVuSans[] = {${bytes}};\n"
  "const std::size_t kDejaVuSansSize = ${size};\n\n} // namespace larkvane::editor\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
