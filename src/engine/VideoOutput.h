#pragma once
// One decoded picture for one video output: through the output's filter graph
// (crop, scale, pixel format, the user's filters), re-timed to the output's constant
// or variable rate (frames dropped or repeated), encoded and written.
#include "engine/PacketWriter.h"
#include "engine/PreviewStage.h"
#include "engine/RunControl.h"

namespace quadrel {

// What a video output takes from its run besides its own stream and its source.
struct VideoOutputRun {
  PacketTarget to;             // figures: pictures dropped and repeated are counted there too
  const RunControl& control;
  PreviewStage& preview;       // every encoded picture is offered to it
  const PreviewStage::BitmapSink& previewSink;
  int pictureNumber = 0;       // of the decoded picture, for the preview
  int64_t runStartTime = 0;    // microseconds: the start of the converted part
  int64_t recordingTime = kRecordingTimeUnlimited;
  int videoSync = -1;          // "vsync"
  int verbosity = 0;
};

// frame->pts is in microseconds from the start of the converted part.
void OutputVideoFrame(const VideoOutputRun& run, OutputStream& out, InputStream& in, AVFrame* frame);
// The end of the source: empties the filter graph and the encoder.
void DrainVideo(const VideoOutputRun& run, OutputStream& out, InputStream& in);

// How many times a picture at input time ipts (encoder time-base units) is written
// by a stream whose output time is syncOpts: 0 drops it, 2 or more repeats it.
// syncOpts moves forward when the picture keeps its own time (variable rate).
struct VideoSyncDecision {
  int64_t frames = 1;
  int64_t syncOpts = 0;
};
VideoSyncDecision DecideVideoSync(double ipts, int64_t syncOpts, int videoSync, bool variableRateMuxer);

}  // namespace quadrel
