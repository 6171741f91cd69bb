#pragma once
// Everything the pipeline and the display keep for one open file. Made by the
// player's open, freed at close. Each field names who writes it; fields read by
// other threads are atomics or sit behind the lock named beside them.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/support/Bitmap24.h"
#include "player/AudioDevice.h"
#include "engine/support/AVHandles.h"
#include "player/LoopEvents.h"
#include "engine/support/Signal.h"
#include "player/PacketQueue.h"
#include "player/PictureConverter.h"
#include "player/PipelineHost.h"
#include "player/SampleRing.h"
#include "player/TextSubtitles.h"

namespace quadrel {

// Seconds of a relative monotonic clock.
double NowSeconds();

inline constexpr int kPictureSlots = 2;
inline constexpr int kSubtitleSlots = 4;
inline constexpr int64_t kQueueLimitBytes = 15 * 1048576;
inline constexpr int64_t kAudioQueueEnough = 20 * 16384;
inline constexpr int kPacketsEnough = 5;
inline constexpr double kSyncThreshold = 0.01;
inline constexpr double kNoSyncThreshold = 10.0;
inline constexpr float kFrameSkipFactor = 0.05f;
inline constexpr double kLateDropMargin = 0.5;
inline constexpr int kSilenceBytes = 1024;

struct PictureSlot {
  double pts = 0;           // presentation time, seconds
  double target = 0;        // when to show it, seconds of the relative clock
  int64_t pos = -1;         // byte position in the file
  bool stale = false;       // queued before the flush of a seek asked for since; guarded by pictureLock
  int startSerial = 0;      // the first picture after the open or a flush: its number, else 0; guarded by pictureLock
  FramePtr picture;         // planar YUV 4:2:0; written by the video thread while the slot is free
};

struct SubtitleSlot {
  double pts = 0;
  AVSubtitle subtitle{};
  bool laidOut = false;  // a text subtitle's events went to the text layout (event loop thread)
};

struct PlaybackState {
  explicit PlaybackState(PipelineHost& owner) : host(owner) {}
  PlaybackState(const PlaybackState&) = delete;
  PlaybackState& operator=(const PlaybackState&) = delete;

  PipelineHost& host;
  PipelineSettings settings;        // copied at open
  LoopEvents* loopEvents = nullptr; // the player's event loop queue

  // Threads (started and joined by the opener and the closer).
  std::thread readThread, videoThread, refreshThread, subtitleThread;
  Signal readEnded{false};   // set as the reading thread returns

  // Input: written by the reading thread before openResult becomes 1, read-only after.
  AVFormatContext* container = nullptr;  // owned by the reading thread
  std::string fileName;
  bool isImageSequence = false;
  bool isCaptureDevice = false;
  int64_t fileStartTime = 0;    // µs
  int64_t fileDuration = -1;    // µs
  int64_t audioDuration = -1;   // µs

  // Control.
  std::atomic<bool> abortRequest{false};
  std::atomic<bool> paused{false};
  bool lastPaused = false;                 // reading thread only
  std::atomic<int> readPauseResult{0};
  std::mutex seekLock;                     // guards the three seek fields below and the serial's steps
  int seekFlags = 0;
  int64_t seekTarget = 0;
  int64_t seekHint = 0;
  std::atomic<bool> seekRequest{false};
  std::atomic<int> openResult{0};          // 0 pending, 1 opened, -1 failed, -2 failed and cleaned up
  std::atomic<bool> reading{false};
  std::atomic<bool> readErrorReported{false};
  std::atomic<bool> inputDrained{false};
  std::atomic<bool> endOfFile{false};
  std::atomic<bool> endReported{false};
  std::atomic<bool> afterSeek{false};
  std::atomic<bool> flushedAfterSeek{false};
  // Seeks asked for, and the one whose flush is on its way to the video decoder: a flush
  // of an earlier seek (or of the open) does not end the wait for the latest.
  std::atomic<int> seekSerial{0};
  std::atomic<int> videoFlushSerial{0};
  std::atomic<bool> pausedAtSeek{false};
  std::atomic<int> openPausedCount{0};
  std::atomic<bool> stepping{false};
  // Where the last seek asked to land (seconds; negative: anywhere). A seek reaches the
  // key picture before it; what lies between is decoded but not played.
  std::atomic<double> seekLandsAt{-1};
  double pictureDropBefore = -1;   // video thread only
  // The last picture decoded before the place a seek asked for: shown after all when
  // the input ends first (a seek to the end, or past it). Video thread only.
  FramePtr pictureBeforeTarget;
  double pictureBeforeTargetPts = 0;
  int64_t pictureBeforeTargetPos = -1;
  double soundDropBefore = -1;     // audio callback only

  // Audio. The stream fields are set before the device starts; the buffers belong to the callback.
  int audioIndex = -1;
  AVStream* audioStream = nullptr;
  CodecContextPtr audioCodec;
  PacketQueue audioQueue;
  std::unique_ptr<AudioDevice> audioDevice;
  int hardwareBufferSize = 0;
  int audioChannels = 0;
  int audioRate = 0;
  SwrPtr resampler;                         // audio callback only
  int resamplerFormat = -1, resamplerRate = 0, resamplerChannels = 0;  // audio callback only
  FramePtr audioFrame;                      // audio callback only
  bool audioDecoderDrained = false;         // audio callback only
  std::vector<uint8_t> audioBuffer;         // audio callback only
  std::atomic<int> audioBufferSize{0};
  std::atomic<int> audioBufferIndex{0};
  std::atomic<double> audioClock{0};
  std::atomic<int64_t> lastCallbackTime{0};   // µs, 0 = none
  // Sound waits for the first picture after the open or a seek, so both start together.
  std::atomic<int64_t> soundHeldSince{0};     // µs, 0 = not held
  std::atomic<bool> soundFlowing{false};      // a decoded chunk went to the device since the hold
  // Where the sound is to begin after the hold (the first picture's time; negative:
  // anywhere). Sound that starts later gets silence in front, so the clock runs from here.
  std::atomic<double> soundStartsAt{-1};
  bool audioFramePending = false;             // audioFrame holds a block not played yet (audio callback only)

  // Audio display.
  std::atomic<int> showAudio{0};   // 0 none, 1 waveform
  SampleRing sampleRing;
  int lastWaveStart = 0;           // event loop thread only

  // Subtitles.
  int subtitleIndex = -1;
  AVStream* subtitleStream = nullptr;
  CodecContextPtr subtitleCodec;
  PacketQueue subtitleQueue;
  std::atomic<bool> subtitleStreamChanged{false};
  std::mutex subtitleLock;                    // guards the subtitle slots, size and indexes
  std::condition_variable subtitleChanged;
  SubtitleSlot subtitles[kSubtitleSlots];
  int subtitleSize = 0, subtitleRead = 0, subtitleWrite = 0;
  std::unique_ptr<TextSubtitles> textSubtitles;  // made at open; then event loop thread only

  // Video.
  int videoIndex = -1;
  AVStream* videoStream = nullptr;
  CodecContextPtr videoCodec;
  PacketQueue videoQueue;
  std::atomic<double> frameTimer{0};
  double frameLastPts = 0;         // video thread only
  double frameLastDelay = 0;       // video thread only
  std::atomic<double> videoClock{0};
  std::atomic<double> videoCurrentPts{0};
  std::atomic<double> videoCurrentPtsDrift{0};
  std::atomic<int64_t> videoCurrentPos{-1};
  std::atomic<bool> anyPictureShown{false};
  std::mutex pictureLock;                     // guards size, indexes and the target times
  std::condition_variable pictureChanged;
  PictureSlot pictures[kPictureSlots];
  int pictureSize = 0, pictureRead = 0, pictureWrite = 0;
  std::atomic<bool> pictureQueueAborted{false};
  std::atomic<float> skipFrames{1.0f};
  float skipFramesIndex = 0;       // video thread only
  std::atomic<bool> refreshPending{false};
  std::atomic<int> sinkWidth{0}, sinkHeight{0};   // the filter graph's picture size
  std::atomic<int> sinkSarNum{0}, sinkSarDen{1};  // and its sample aspect ratio
  std::atomic<bool> surfaceReady{true};           // the display is ready for the sink's pictures
  // The first picture after the open or a flush is due at once. The clocks and the sound
  // start once it is on screen, and the pictures after it are timed from then: a slow
  // first drawing (a window still being mapped) makes none of them late.
  std::atomic<int> startSerial{0};         // such pictures queued so far (video thread writes)
  std::atomic<int> startShownSerial{0};    // the last of them on screen or passed over (display writes)
  std::atomic<double> startShownAt{0};     // when it was (seconds of the relative clock)
  double startPts = 0;                     // its time; video thread only
  int startAwaited = 0;                    // the last of them the clock was started from; video thread only
  int videoWidth = 0, videoHeight = 0;            // the decoder's picture size at open

  // Drawing: event loop thread only.
  int width = 0, height = 0;       // the surface's size
  bool surfaceOpen = false;
  int dropsInARow = 0;             // late pictures dropped since the last one shown
  Bitmap24 canvas;
  PictureConverter displayConverter;
  std::mutex lastShownLock;
  FramePtr lastShown;              // the picture displayed last; guarded by lastShownLock
  double lastShownPts = 0;         // guarded by lastShownLock
  FramePtr blendScratch;

  // Figures of this playback (event loop thread writes, guarded by statsLock).
  std::mutex statsLock;
  TPlaybackStatistics stats;
  const double openedAt = NowSeconds();
  std::atomic<bool> soundHeard{false};   // the first decoded sound went to the device
};

}  // namespace quadrel
