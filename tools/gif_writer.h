// Animated GIFs of the composed frames, through giflib.
#pragma once

#include <exception>
#include <string>

#include "render/picture.h"
#include "tools/output_file.h"

struct GifFileType;

namespace kt {

/// The frame rates a GIF plays as asked. Its delay is in hundredths of a
/// second, up to 65,535; browsers play delays under two hundredths as ten.
constexpr double kMinFramesPerSecond = 0.01;
constexpr double kMaxFramesPerSecond = 50;

/// The delay of a frame at `framesPerSecond`: 100 / framesPerSecond
/// hundredths of a second, rounded to the nearest (halves up).
int DelayCentiseconds(double framesPerSecond);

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
