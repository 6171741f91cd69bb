#pragma once
// One decoded picture for one video output: through the output's filter graph
// (crop, scale, pixel format, the user's filters), re-timed to the output's constant
// or variable rate (frames dropped or repeated), encoded and written.
#include "engine/PacketWriter.h"

namespace quadrel {

class TCustomFFmpeg;

// frame->pts is in microseconds from the start of the converted part.
void OutputVideoFrame(TCustomFFmpeg& task, const PacketTarget& to, OutputStream& out, InputStream& in, AVFrame* frame);
// The end of the source: empties the filter graph and the encoder.
void DrainVideo(TCustomFFmpeg& task, const PacketTarget& to, OutputStream& out, InputStream& in);

// How many times a picture at input time ipts (encoder time-base units) is written
// by a stream whose output time is syncOpts: 0 drops it, 2 or more repeats it.
// syncOpts moves forward when the picture keeps its own time (variable rate).
struct VideoSyncDecision {
  int64_t frames = 1;
  int64_t syncOpts = 0;
};
VideoSyncDecision DecideVideoSync(double ipts, int64_t syncOpts, int videoSync, bool variableRateMuxer);

}  // namespace quadrel
