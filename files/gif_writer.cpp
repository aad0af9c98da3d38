/*
 * Passes the bytes of a GIF encoder straight into an output file, and ends the encoding before
 * committing the file.
 */
#include "files/gif_writer.h"

namespace kt {

TGifWriter::TGifWriter(const std::string& path, double framesPerSecond, int scale)
    : file_(path),
      encoder_([this](std::span<const std::uint8_t> bytes) { file_.Write(bytes); }, framesPerSecond,
               scale) {}

void TGifWriter::Finish() {
    encoder_.Finish();
    file_.Commit();
}

}  // namespace kt
