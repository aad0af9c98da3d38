// The two background pictures the program carries, drawn at their first use
// by the same arithmetic that drew assets/textured.png and assets/plain.png
// (scripts/make_assets.py): the program carries the rule, not the pixels.
#pragma once

#include "render/picture.h"

namespace kt {

/// The soft, cloudy turquoise texture, drawn once.
const TPicture& TexturedPicture();

/// Every pixel red 26, green 201, blue 220, drawn once.
const TPicture& PlainPicture();

}  // namespace kt
