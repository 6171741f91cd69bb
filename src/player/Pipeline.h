#pragma once
// The pipeline of one open file: reading, decoding, the audio callback and the
// display's event handling. The player drives it through these calls.
#include <cstdint>
#include <memory>
#include <string>

#include "player/PlaybackState.h"

namespace quadrel {

// Starts the reading thread; null when it cannot start (the host's last error text says why).
std::shared_ptr<PlaybackState> StartPipeline(PipelineHost& host, LoopEvents& loopEvents, const std::string& fileName,
                                             const PipelineSettings& settings, bool startPaused);
// Waits (servicing the main thread's calls when on it) until the reading thread
// reports. False when the file did not open, or when the open was abandoned
// (abortRequest) meanwhile; the pipeline's threads have then ended.
bool AwaitPipeline(PlaybackState& state);
// Stops every thread of the pipeline and closes the file.
void ClosePipeline(PlaybackState& state);
void TogglePause(PlaybackState& state);
// Asks the reading thread to seek; with wait, returns once the seek ran and, with
// video, a picture after it was decoded.
void RequestSeek(PlaybackState& state, int64_t target, int64_t hint, int flags, bool wait);

double AudioClockNow(const PlaybackState& state);
double VideoClockNow(const PlaybackState& state);
double MasterClockNow(const PlaybackState& state);

// The event loop's handling of one event (event loop thread, loop lock held).
// Answers false when the event asks to close the file.
bool HandleLoopEvent(PlaybackState& state, const LoopEventItem& event);
// Redraws the current picture or waveform (event loop thread).
void Redisplay(PlaybackState& state);

}  // namespace quadrel
