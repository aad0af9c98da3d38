#include "tools/gif_writer.h"

#include <gif_lib.h>

#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kt {

namespace {

constexpr int kPixels = kPictureSize * kPictureSize;

// A frame of at most 256 colours, as calm water over the plain picture often
// is, keeps its colours exactly; returns false when there are more.
bool ExactPalette(const TPicture& frame, GifColorType* palette, int* colours,
                  GifByteType* indices) {
    std::unordered_map<std::uint32_t, GifByteType> index;
    for (int y = 0; y < kPictureSize; ++y) {
        const std::uint8_t* pixel = frame.Row(y);
        for (int x = 0; x < kPictureSize; ++x, pixel += 4) {
            const std::uint32_t rgb = pixel[kRed] << 16 | pixel[kGreen] << 8 | pixel[kBlue];
            auto [entry, added] = index.try_emplace(rgb, static_cast<GifByteType>(index.size()));
            if (added) {
                if (index.size() > 256) return false;
                palette[entry->second] = {pixel[kRed], pixel[kGreen], pixel[kBlue]};
            }
            indices[y * kPictureSize + x] = entry->second;
        }
    }
    *colours = static_cast<int>(index.size());
    return true;
}

// Any other frame gets the 256 colours of giflib's median cut.
bool QuantizedPalette(const TPicture& frame, GifColorType* palette, int* colours,
                      GifByteType* indices) {
    std::vector<GifByteType> red(kPixels), green(kPixels), blue(kPixels);
    for (int y = 0; y < kPictureSize; ++y) {
        const std::uint8_t* pixel = frame.Row(y);
        for (int x = 0; x < kPictureSize; ++x, pixel += 4) {
            red[y * kPictureSize + x] = pixel[kRed];
            green[y * kPictureSize + x] = pixel[kGreen];
            blue[y * kPictureSize + x] = pixel[kBlue];
        }
    }
    *colours = 256;
    return GifQuantizeBuffer(kPictureSize, kPictureSize, colours, red.data(), green.data(),
                             blue.data(), indices, palette) != GIF_ERROR;
}

}  // namespace

int DelayCentiseconds(double framesPerSecond) {
    return static_cast<int>(std::lround(100.0 / framesPerSecond));
}

// giflib hands us its bytes through this, so that TOutputFile does the
// writing; an error cannot cross giflib's C code, so it waits for Fail.
int TGifWriter::WriteBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* writer = static_cast<TGifWriter*>(gif->UserData);
    try {
        writer->file_.Write({bytes, static_cast<std::size_t>(length)});
    } catch (const TWriteError&) {
        if (!writer->writeError_)
            writer->writeError_ = std::current_exception();  // the first says why
        return 0;
    }
    return length;
}

TGifWriter::TGifWriter(const std::string& path, double framesPerSecond)
    : file_(path), delayCentiseconds_(DelayCentiseconds(framesPerSecond)) {
    int error = 0;
    gif_ = EGifOpen(this, WriteBytes, &error);
    if (gif_ == nullptr) Fail(error);
    EGifSetGifVersion(gif_, true);
    if (EGifPutScreenDesc(gif_, kPictureSize, kPictureSize, 8, 0, nullptr) == GIF_ERROR) {
        Fail(gif_->Error);
    }
    // The NETSCAPE2.0 block: loop for ever.
    const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof application, application) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof loop, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
        Fail(gif_->Error);
    }
}

TGifWriter::~TGifWriter() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

void TGifWriter::AddFrame(const TPicture& frame) {
    std::vector<GifByteType> indices(kPixels);
    GifColorType palette[256]{};
    int colours = 0;
    if (!ExactPalette(frame, palette, &colours, indices.data()) &&
        !QuantizedPalette(frame, palette, &colours, indices.data())) {
        Fail(E_GIF_ERR_NOT_ENOUGH_MEM);
    }
    // giflib wants a power of two; the unused entries stay black.
    ColorMapObject* map = GifMakeMapObject(256, palette);
    GraphicsControlBlock control{.DisposalMode = DISPOSE_DO_NOT,
                                 .UserInputFlag = false,
                                 .DelayTime = delayCentiseconds_,
                                 .TransparentColor = NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    const size_t extensionLength = EGifGCBToExtension(&control, extension);
    const bool written =
        map != nullptr &&
        EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extensionLength),
                         extension) != GIF_ERROR &&
        EGifPutImageDesc(gif_, 0, 0, kPictureSize, kPictureSize, false, map) != GIF_ERROR &&
        EGifPutLine(gif_, indices.data(), kPixels) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!written) Fail(map == nullptr ? E_GIF_ERR_NOT_ENOUGH_MEM : gif_->Error);
}

void TGifWriter::Finish() {
    int error = 0;
    GifFileType* gif = gif_;
    gif_ = nullptr;
    if (EGifCloseFile(gif, &error) == GIF_ERROR) Fail(error);
    file_.Commit();
}

void TGifWriter::Fail(int gifError) {
    // The writer is done for: release giflib's state here, since a throwing
    // constructor leaves no destructor to do it.
    if (gif_ != nullptr) EGifCloseFile(std::exchange(gif_, nullptr), nullptr);
    if (writeError_) std::rethrow_exception(writeError_);
    const char* reason = GifErrorString(gifError);
    throw TWriteError(file_.Name() + ": cannot write GIF: " + (reason ? reason : "unknown error"));
}

}  // namespace kt
