#pragma once
// An image watermark layer of a job, fully opaque, shown from start to end
// (whole seconds, inclusive).
#include <string>

#include "batch/JobRecord.h"

namespace quadrel::test {

inline TWmRec ImageLayer(const std::string& file, int left, int top, int start, int end) {
  TWmRec layer;
  layer.Kind = 1;
  layer.ImageFile = file;
  layer.ImageLeft = left;
  layer.ImageTop = top;
  layer.ImageOpacity = 255;
  layer.StartTime = start;
  layer.EndTime = end;
  return layer;
}

}  // namespace quadrel::test
