#include "render/backgrounds.h"

#include "embedded_assets.h"

namespace kt {

const TPicture& TexturedPicture() {
    static const TPicture picture = DecodePng(kTexturedPng);
    return picture;
}

const TPicture& PlainPicture() {
    static const TPicture picture = DecodePng(kPlainPng);
    return picture;
}

}  // namespace kt
