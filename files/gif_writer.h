// Animated GIFs of the composed frames, written to a file.
#pragma once

#include <string>

#include "files/output_file.h"
#include "render/picture.h"
#include "session/gif_encoder.h"

namespace kt {

/// Streams frames into an animated GIF file (see TGifEncoder). The file
/// appears under its name at Finish (see TOutputFile), `scale` times as large
/// as the frames. Throws TWriteError.
class TGifWriter {
public:
    TGifWriter(const std::string& path, double framesPerSecond, int scale = 1);

    void AddFrame(const TPicture& frame) { encoder_.AddFrame(frame); }
    void Finish();

private:
    TOutputFile file_;
    TGifEncoder encoder_;  ///< writes into file_, which is made first
};

}  // namespace kt
