// The two background pictures the program carries.
#pragma once

#include "render/picture.h"

namespace kt {

/// The soft, cloudy turquoise texture, decoded once.
const TPicture& TexturedPicture();

/// Every pixel red 26, green 201, blue 220, decoded once.
const TPicture& PlainPicture();

}  // namespace kt
