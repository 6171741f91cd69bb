#pragma once
// The video filter graph between a decoder and an encoder: a "buffer" source named
// "src", a "crop" when crop bands are set, a "scale" when the cropped size differs
// from the encoder's, then the user's filter text between "in" and "out", and a sink
// named "out" that gives only the encoder's pixel format.
#include <string>

#include "engine/support/AVHandles.h"

namespace quadrel {

struct VideoGraphSpec {
  int inputWidth = 0;
  int inputHeight = 0;
  AVPixelFormat inputFormat = AV_PIX_FMT_NONE;
  AVRational inputSampleAspect{0, 1};
  AVRational timeBase{1, AV_TIME_BASE};  // of the pictures pushed in
  int cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
  int outputWidth = 0;   // the encoder's size; 0 = the cropped size
  int outputHeight = 0;
  AVPixelFormat outputFormat = AV_PIX_FMT_NONE;
  int scalerFlags = SWS_BICUBIC;
  std::string userFilters;  // "vf" text; "" = none
};

class VideoFilterGraph {
 public:
  // Builds and configures the graph; on failure returns false with the libraries' text
  // (may be empty) in error.
  bool Build(const VideoGraphSpec& spec, std::string& error);
  bool Built() const { return graph_ != nullptr; }
  const VideoGraphSpec& Spec() const { return spec_; }

  // Pushes a picture (null to signal the end); negative library code on failure.
  int Push(AVFrame* frame);
  // Takes the next filtered picture into frame: 0, AVERROR(EAGAIN), AVERROR_EOF or an error.
  int Pull(AVFrame* frame);

  // What the sink gives out (valid after Build).
  int OutputWidth() const;
  int OutputHeight() const;
  AVRational OutputTimeBase() const;
  AVRational OutputSampleAspect() const;

 private:
  VideoGraphSpec spec_;
  FilterGraphPtr graph_;
  AVFilterContext* source_ = nullptr;  // owned by graph_
  AVFilterContext* sink_ = nullptr;    // owned by graph_
};

}  // namespace quadrel
