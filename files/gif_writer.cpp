#include "files/gif_writer.h"

namespace kt {

TGifWriter::TGifWriter(const std::string& path, double framesPerSecond)
    : file_(path),
      encoder_([this](std::span<const std::uint8_t> bytes) { file_.Write(bytes); },
               framesPerSecond) {}

void TGifWriter::Finish() {
    encoder_.Finish();
    file_.Commit();
}

}  // namespace kt
