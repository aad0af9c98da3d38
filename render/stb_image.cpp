// stb_image's implementation, compiled once, for PNG and JPEG only and
// without SIMD: its SIMD paths decode JPEG by other code than the integer
// ones, and every front-end must decode alike. Files come from memory (the
// page has no others).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_SIMD
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
// Its checks of its own state fail on some damaged files; the builds with
// and without NDEBUG must read every file alike.
#define STBI_ASSERT(condition) static_cast<void>(0)
#include <stb_image.h>
