#include "render/backgrounds.h"

#include "embedded_assets.h"
#include "render/picture_file.h"

namespace kt {

// The PNGs are 256 x 256, which the decoder of pictures of one's own takes
// as they are: every build decodes them alike, with the code it has anyway.

const TPicture& TexturedPicture() {
    static const TPicture picture = DecodePictureFile(kTexturedPng);
    return picture;
}

const TPicture& PlainPicture() {
    static const TPicture picture = DecodePictureFile(kPlainPng);
    return picture;
}

}  // namespace kt
