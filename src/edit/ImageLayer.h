#pragma once
// Reads an image layer's picture: a BMP file of any bit depth, as 24 bits.
#include <optional>
#include <string>

#include "engine/support/Bitmap24.h"

namespace quadrel {

// The picture at its own size; nothing (and the reason in error) when the file is
// missing or is not a readable BMP file.
std::optional<Bitmap24> ReadLayerImage(const std::string& fileName, std::string& error);

}  // namespace quadrel
