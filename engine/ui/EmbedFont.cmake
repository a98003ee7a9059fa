# Writes a C++ source holding a font file's bytes (cmake -P: INPUT, OUTPUT, NAME).
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR byteCount "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${NAME} at build time; do not edit.\n#include <cstddef>\nnamespace engine {\n"
  "extern const unsigned char kEmbeddedFontData[];\nextern const std::size_t kEmbeddedFontSize;\n"
  "extern const char kEmbeddedFontName[];\n"
  "const unsigned char kEmbeddedFontData[] = {\n${bytes}\n};\n"
  "const std::size_t kEmbeddedFontSize = ${byteCount};\n"
  "const char kEmbeddedFontName[] = \"${NAME}\";\n}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
