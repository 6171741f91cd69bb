#pragma once
// What the pipeline and the display need from the player that owns them.
#include <cstdint>
#include <string>

#include "engine/support/Signal.h"
#include "player/PlayerTypes.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace quadrel {

class PlayerSurface;
struct PlaybackState;

struct PipelineSettings {
  bool disableAudio = false;
  bool disableVideo = false;
  bool disableDisplay = false;
  int frameWidth = 0;   // for raw inputs; 0 = not given
  int frameHeight = 0;
};

class PipelineHost {
 public:
  virtual ~PipelineHost() = default;
  virtual float AspectSetting() const = 0;
  virtual void ScreenSize(int& width, int& height) const = 0;
  virtual void SetScreenSize(int width, int height) = 0;
  virtual PlayerSurface* Surface() = 0;
  virtual int Volume() const = 0;
  virtual bool Muted() const = 0;
  virtual Signal& SeekDoneEvent() = 0;
  virtual Signal& FrameReadyEvent() = 0;
  // Works out the playing position, reports it and detects the end of the input.
  virtual void UpdatePosition(PlaybackState& state) = 0;
  // Offers a queued picture to the owner's hook (video decoding thread).
  virtual void DeliverHook(PlaybackState& state, AVFrame& picture, double pts) = 0;
  // Logs the text as an error; with store it also becomes the last error text.
  virtual void ReportError(const std::string& text, bool store) = 0;
  virtual void ReportInfo(const std::string& text) = 0;
  virtual void SetLastErrorText(const std::string& text) = 0;
  virtual void PostState(TPlayState state) = 0;
};

}  // namespace quadrel
