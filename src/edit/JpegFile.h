#pragma once
// Writes a 24-bit bitmap as a baseline JPEG file with the JPEG library.
#include <string>

#include "engine/support/Bitmap24.h"

namespace quadrel {

// quality 1..100 (values outside are brought inside). Returns false, leaving no
// partial file, when the bitmap is empty or the file cannot be written.
bool SaveJpeg(const Bitmap24& bitmap, const std::string& fileName, int quality);

}  // namespace quadrel
