#pragma once
// Writes and reads uncompressed 24-bit BMP files (bottom-up, as every viewer expects).
#include <string>

#include "engine/support/Bitmap24.h"

namespace quadrel {

// Returns false (and leaves no partial file) when the file cannot be written.
bool SaveBmp24(const Bitmap24& bitmap, const std::string& fileName);
// Reads an uncompressed 24-bit BMP; returns false for any other kind of file.
bool LoadBmp24(const std::string& fileName, Bitmap24& bitmap);

}  // namespace quadrel
