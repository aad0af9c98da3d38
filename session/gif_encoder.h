// Animated GIFs of the composed frames, encoded here so that every front-end
// writes the same bytes: the runner into a file, the page into memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "render/picture.h"

namespace kt {

/// The frame rates a GIF plays as asked. Its delay is in hundredths of a
/// second, up to 65,535; browsers play delays under two hundredths as ten.
constexpr double kMinFramesPerSecond = 0.01;
constexpr double kMaxFramesPerSecond = 50;

/// The delay of a frame at `framesPerSecond`: 100 / framesPerSecond
/// hundredths of a second, rounded to the nearest (halves up).
int DelayCentiseconds(double framesPerSecond);

/// Takes the encoded bytes in order, a few at a time; may throw, which leaves
/// the encoder unusable.
using TGifSink = std::function<void(std::span<const std::uint8_t>)>;

/// Encodes frames into an animated GIF89a of 256 x 256 pixels (or `scale`
/// times as large, each pixel a scale x scale block) that loops for ever, each frame with a palette
/// of its own: its exact colours when it has at most 256, else 256 chosen by median cut. The bytes
/// are those giflib 5.2 writes for the same calls (EGifPutScreenDesc without a global palette, the
/// NETSCAPE2.0 loop, a graphics control block and an image with a local
/// palette of 256 entries per frame, GifQuantizeBuffer's median cut), so GIFs
/// written before and after are alike to the byte.
class TGifEncoder {
public:
    /// Sends the header and the loop block; frames follow at `framesPerSecond`
    /// (kMinFramesPerSecond to kMaxFramesPerSecond), each `scale` times as
    /// large as the picture (kMinPictureScale to kMaxPictureScale). A frame's
    /// palette is that of the picture, whatever the scale.
    TGifEncoder(TGifSink sink, double framesPerSecond, int scale = 1);
    ~TGifEncoder();

    /// Sends one frame.
    void AddFrame(const TPicture& frame);
    /// Sends the trailer; nothing may be added after it.
    void Finish();

private:
    struct TTables;

    TGifSink sink_;
    int delayCentiseconds_;
    int scale_;
    std::unique_ptr<TTables> tables_;  ///< the palette's and the LZW's, kept between frames
    std::vector<std::uint8_t> bytes_;  ///< the frame being encoded
};

}  // namespace kt
