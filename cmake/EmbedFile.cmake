# Script mode: writes a C++ source that holds the bytes of INPUT as a read-only array.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=Symbol -P EmbedFile.cmake
# The source defines kelvane::d3d8::<NAME> (const unsigned char[]) and <NAME>Size (its byte count).
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
# Line breaks every 32 bytes keep the generated file readable in an editor.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} at build time; not a source file.\n"
  "#include <cstddef>\n"
  "namespace kelvane::d3d8 {\n"
  "extern const unsigned char ${NAME}[];\n"
  "extern const size_t ${NAME}Size;\n"
  "alignas(4) const unsigned char ${NAME}[] = {\n${bytes}\n};\n"
  "const size_t ${NAME}Size = ${size};\n"
  "}  // namespace kelvane::d3d8\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
