// Feeds arbitrary bytes to the BMP readers: the header check, the 24-bit reader and
// the watermark layer's reader. A picture read must be the size its header announces.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInputFile.h"
#include "edit/ImageLayer.h"
#include "engine/support/Bitmap24.h"
#include "engine/support/BmpFile.h"
#include "engine/support/BmpHeader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quadrel::fuzz::ChooseInputPath("quadrel-bmp-fuzz", ".bmp");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string reason;
  const auto header = quadrel::ReadBmpHeader(data, size, size, reason);
  if (!header && reason.empty()) std::abort();  // a refusal always says why

  quadrel::fuzz::WriteInput(data, size);
  quadrel::Bitmap24 bitmap;
  if (quadrel::LoadBmp24(quadrel::fuzz::InputPath(), bitmap)) {
    if (!header || bitmap.Width() != header->width || bitmap.Height() != header->height) std::abort();
  }
  std::string error;
  const auto image = quadrel::ReadLayerImage(quadrel::fuzz::InputPath(), error);
  if (image && !header) std::abort();  // nothing is read past a refused header
  if (!image && error.empty()) std::abort();
  return 0;
}
