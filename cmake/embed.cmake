# Writes a C++ source that carries files as byte arrays, so that the program
# opens no file at run time.
#   cmake -DOUTPUT=dir -DNAMES=kA,kB -DFILES=a.png,b.png -P embed.cmake
# gives dir/embedded_assets.h and dir/embedded_assets.cpp with
# `extern const std::span<const std::uint8_t> kA;` and so on. Commas
# separate the names and files as well as semicolons.
string(REPLACE "," ";" NAMES "${NAMES}")
string(REPLACE "," ";" FILES "${FILES}")
set(header "// Made by cmake/embed.cmake at build time.\n#pragma once\n\n#include <cstdint>\n#include <span>\n\nnamespace kt {\n")
set(source "// Made by cmake/embed.cmake at build time.\n#include \"embedded_assets.h\"\n\nnamespace kt {\n")
foreach(name file IN ZIP_LISTS NAMES FILES)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND header "extern const std::span<const std::uint8_t> ${name};\n")
  string(APPEND source "namespace {\nconst std::uint8_t ${name}Bytes[] = {\n${bytes}};\n}\nconst std::span<const std::uint8_t> ${name}(${name}Bytes);\n")
endforeach()
string(APPEND header "}  // namespace kt\n")
string(APPEND source "}  // namespace kt\n")
file(WRITE "${OUTPUT}/embedded_assets.h" "${header}")
file(WRITE "${OUTPUT}/embedded_assets.cpp" "${source}")
