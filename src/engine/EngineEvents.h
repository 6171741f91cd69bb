#pragma once
// The records the engine component hands to its event handlers. The component keeps
// one of each and refills it for every event; the task fills the figures.
#include <cstdint>
#include <string>

#include "engine/support/Bitmap24.h"

namespace quadrel {

// Per-frame hook. The handler may draw into Bitmap and change the two flags.
struct THookInfo {
  int32_t TaskIndex = 0;
  Bitmap24* Bitmap = nullptr;  // owned by the task; frame width x height, BGR, top row first
  int32_t FrameNumber = 0;     // decoded video frame of this task, from 1
  int64_t PTS = 0;             // microseconds from the start of the converted part
  bool Update = true;          // set False to keep the frame unchanged
  bool StopHook = false;       // set True to stop calling the hook for the rest of the task
};
using PHookInfo = THookInfo*;

// A converted picture for the preview.
struct TPreviewInfo {
  int32_t TaskIndex = 0;
  Bitmap24* Bitmap = nullptr;  // owned by the task, valid during the event
  int32_t FrameNumber = 0;
  int64_t PTS = 0;             // microseconds, time of the encoded picture
};
using PPreviewInfo = TPreviewInfo*;

struct TProgressInfo {
  int32_t TaskIndex = 0;
  int32_t FileIndex = 0;          // input being read; -1 in the final report
  int32_t FrameNumber = 0;        // frames written to the first video output stream
  int32_t FPS = 0;                // frames per second since the start (0 during the first second)
  float Quality = 0.0f;           // quantizer of the last video frame, -1.0 for stream copy
  float BitRate = 0.0f;           // kbit/s of the output so far
  int64_t CurrentSize = 0;        // bytes written to the first output file
  int64_t CurrentDuration = 0;    // microseconds of output written (least advanced stream)
  int64_t TotalDuration = -1;     // microseconds expected; -1 when unknown
};
using PProgressInfo = TProgressInfo*;

struct TTerminateInfo {
  int32_t TaskIndex = 0;  // -1 for the final event after all tasks
  bool Finished = false;  // reached its end without a stop request and without an error
  bool Exception = false; // ended by an error
  std::string ExceptionMsg;
  int32_t DamagedPackets = 0;  // source packets skipped or decoded with damage (read or decoding errors)
};

}  // namespace quadrel
