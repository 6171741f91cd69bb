#pragma once
// Reads a converted file back: every video frame as a 24-bit bitmap with its time.
#include <string>
#include <vector>

#include "engine/support/Bitmap24.h"

namespace quadrel::test {

struct DecodedFrame {
  double seconds = 0.0;  // presentation time
  Bitmap24 picture;      // nearest-pixel conversion, so no colour bleeds across pixels
};

// Every frame of the first video stream; empty when the file cannot be decoded.
std::vector<DecodedFrame> DecodeVideo(const std::string& file);

}  // namespace quadrel::test
