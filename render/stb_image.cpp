// stb_image's implementation, compiled once, for PNG and JPEG only and
// without SIMD: its SIMD paths decode JPEG by other code than the integer
// ones, and every front-end must decode alike. Files come from memory (the
// page has no others).
//
// Every byte it allocates starts as zero, grown memory too: a damaged file
// whose pixels or tables the decoder never writes then decodes to the same
// bytes every time, whatever was decoded before, instead of to what the
// memory held. render/picture_file.cpp checks a file's structure before
// handing it over.
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// The size of each block lies in front of it, so that a block grown by
// realloc has its new part cleared. 16 bytes keep malloc's alignment.
constexpr std::size_t kSizeBytes = 16;

void* ZeroedAlloc(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::calloc(1, kSizeBytes + size));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    return block + kSizeBytes;
}

void ZeroedFree(void* p) {
    if (p != nullptr) std::free(static_cast<unsigned char*>(p) - kSizeBytes);
}

void* ZeroedRealloc(void* p, std::size_t size) {
    if (p == nullptr) return ZeroedAlloc(size);
    auto* old = static_cast<unsigned char*>(p) - kSizeBytes;
    std::size_t oldSize = 0;
    std::memcpy(&oldSize, old, sizeof oldSize);
    auto* block = static_cast<unsigned char*>(std::realloc(old, kSizeBytes + size));
    if (block == nullptr) return nullptr;
    if (size > oldSize) std::memset(block + kSizeBytes + oldSize, 0, size - oldSize);
    std::memcpy(block, &size, sizeof size);
    return block + kSizeBytes;
}

}  // namespace

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_SIMD
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_MALLOC(size) ZeroedAlloc(size)
#define STBI_REALLOC(p, size) ZeroedRealloc(p, size)
#define STBI_FREE(p) ZeroedFree(p)
// Its checks of its own state fail on some damaged files; the builds with
// and without NDEBUG must read every file alike.
#define STBI_ASSERT(condition) static_cast<void>(0)
#include <stb_image.h>
