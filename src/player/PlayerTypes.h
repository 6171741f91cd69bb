#pragma once
// The player's public vocabulary: states, drivers, seek flags and event types.
#include <cstdint>
#include <functional>
#include <set>

#include "engine/support/Bitmap24.h"

namespace quadrel {

enum TPlayState { psPlay, psPause, psResume, psStep, psStop, psEnd };

// The sound back-end asked of SDL. adDefault leaves the environment's choice alone.
enum TAudioDriver { adDefault, adDirectSound, adWaveOut };
// The video back-end asked of SDL. vdDefault leaves the environment's choice alone.
enum TVideoDriver { vdDefault, vdDirectDraw, vdGDI };

using TAudioVolume = int;  // 0..128, 128 is full volume

enum TSeekFlag { sfBackward, sfByte, sfAny, sfFrame };
using TSeekFlags = std::set<TSeekFlag>;
// The library's seek flags (AVSEEK_FLAG_*) for a set of seek flags.
int SeekFlagsToLibrary(const TSeekFlags& flags);

class TCustomPlayer;

// Times are microseconds from the file's own start time.
using TFileOpenEvent = std::function<void(TCustomPlayer* sender, int64_t duration, int frameWidth, int frameHeight,
                                          int& screenWidth, int& screenHeight)>;
using THookEvent = std::function<void(TCustomPlayer* sender, Bitmap24& bitmap, int64_t pts)>;
using TPositionEvent = std::function<void(TCustomPlayer* sender, int64_t pts)>;
using TPlayStateEvent = std::function<void(TCustomPlayer* sender, TPlayState state)>;

const char* PlayStateName(TPlayState state);

// Timing figures of one playback, kept by the display as pictures are shown.
struct TPlaybackStatistics {
  int64_t shown = 0;         // pictures displayed
  int64_t dropped = 0;       // pictures dropped because they were late
  double lateMaxMs = 0;      // the largest lateness of a displayed picture
  double avDiffMaxMs = 0;    // the largest |picture time - audio clock| when shown (with audio)
  double avDiffSumMs = 0;    // for the mean
  int64_t avSamples = 0;
  // How the start went, in milliseconds from the open (negative: not yet).
  double surfaceReadyMs = -1;   // the surface made and ready for the picture size
  double firstShownMs = -1;     // the first picture on screen (drawing it finished)
  double firstDrawMs = -1;      // how long drawing it took (scaling and presenting)
  double firstSoundMs = -1;     // the first decoded sound handed to the device
};

}  // namespace quadrel
