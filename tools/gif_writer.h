// Animated GIFs of the composed frames, through giflib.
#pragma once

#include <exception>
#include <string>

#include "render/picture.h"
#include "tools/output_file.h"

struct GifFileType;

namespace kt {

/// Streams frames into an animated GIF that loops for ever. Each frame gets a
/// palette of its own, chosen by giflib's median cut. The file appears under
/// its name at Finish (see TOutputFile). Throws TWriteError.
class TGifWriter {
public:
    TGifWriter(const std::string& path, double framesPerSecond);
    ~TGifWriter();
    TGifWriter(const TGifWriter&) = delete;
    TGifWriter& operator=(const TGifWriter&) = delete;

    void AddFrame(const TPicture& frame);
    void Finish();

private:
    static int WriteBytes(GifFileType* gif, const unsigned char* bytes, int length);
    /// Closes the GIF and throws a TWriteError that names the file.
    [[noreturn]] void Fail(int gifError);

    TOutputFile file_;
    std::exception_ptr writeError_;  ///< why giflib's last write failed
    GifFileType* gif_ = nullptr;
    int delayCentiseconds_;
};

}  // namespace kt
