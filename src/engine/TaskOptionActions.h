#pragma once
// What the option code asks of the task for options that act rather than store.
// The task (FFmpegTask.h) implements it; tests use a recording double.
#include <cstdint>  // before the libraries' headers, which need UINT64_C
extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/rational.h>
}

#include <vector>

namespace quadrel {

class TaskOptionActions {
 public:
  virtual ~TaskOptionActions() = default;

  // Inputs opened so far.
  virtual int InputFileCount() const = 0;
  // Outputs opened so far.
  virtual int OutputFileCount() const = 0;
  // Frame rates of every video stream of every opened input, inputs and streams in
  // order (used to guess the norm of a target). A stream without a known rate gives {0, 1}.
  virtual std::vector<AVRational> InputVideoFrameRates() const = 0;
  // "newvideo" / "newaudio" / "newsubtitle": adds one stream of that kind to the last
  // opened output, consuming the pending settings of that kind. Only called when
  // OutputFileCount() > 0. Raises FFmpegException on failure.
  virtual void NewStream(AVMediaType kind) = 0;
};

}  // namespace quadrel
