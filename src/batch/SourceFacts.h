#pragma once
// What the batch needs to know of a source, learned once when the file is added
// to the job list and kept with its row: the plan reads it instead of opening the
// source again.
#include <cstdint>

namespace quadrel {

class TCustomAVProbe;

// The source's first video stream, if any.
struct SourcePicture {
  bool HasVideo = false;
  int Width = 0;   // pixels as stored
  int Height = 0;
  int VideoBitRate = 0;  // bits per second
  // The shape of one pixel on screen (width : height); 1:1 when the file does not say.
  int PixelAspectNum = 1;
  int PixelAspectDen = 1;
  double FrameRate = 0;  // pictures per second; 0 when the file does not say

  // The width the picture has on screen with square pixels, made even.
  int DisplayWidth() const;
};

struct SourceFacts {
  bool Known = false;      // false: never read (a row appended without them)
  int64_t DurationUs = 0;  // 0 when the container does not know it
  bool HasAudio = false;
  SourcePicture Picture;
};

// Reads the facts of the file the probe has open; Known stays false when none is.
SourceFacts ReadSourceFacts(TCustomAVProbe& probe);

}  // namespace quadrel
