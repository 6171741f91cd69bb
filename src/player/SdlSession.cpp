/*
 * Starts and stops the SDL subsystems that one playback needs, and picks SDL's drivers through the
 * environment before SDL starts. Start records each subsystem it brings up in a bit mask, and the
 * destructor shuts down exactly those. ApplyDriverChoice maps the player's driver numbers to SDL
 * driver names and writes them to SDL_AUDIODRIVER and SDL_VIDEODRIVER. For the default choice it
 * restores the value the process started with.
 */
#include "player/SdlSession.h"

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "player/PlayerLog.h"
#include "player/PlayerTypes.h"
#include "player/QuietSoundLibrary.h"

namespace quadrel {

bool SdlSession::Start(bool withAudio, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_TIMER) != 0) {
    error = SDL_GetError();
    return false;
  }
  // A bit is added only after its init succeeds, so the destructor never quits a subsystem that
  // failed to start.
  started_ |= SDL_INIT_TIMER;
  if (withAudio) {
    QuietSoundLibrary();
    // A failed audio start is only logged: Start still returns true, with just the timer bit set.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      started_ |= SDL_INIT_AUDIO;
      if (const char* name = SDL_GetCurrentAudioDriver()) PlayerLogDebug(std::string("using audio driver: ") + name + "\n");
    } else {
      PlayerLogInfo(std::string("no sound device: ") + SDL_GetError());
    }
  }
  return true;
}

SdlSession::~SdlSession() {
  if (started_) SDL_QuitSubSystem(started_);
}

void EndSdlOnThisThread() { SDL_TLSCleanup(); }

// Linux has neither DirectSound nor waveOut nor DirectDraw nor GDI: each choice maps
// to the nearest back-end of this platform.
const char* AudioDriverName(int driver) {
  switch (driver) {
    case adDirectSound: return "pulseaudio";
    case adWaveOut: return "alsa";
    default: return nullptr;
  }
}

const char* VideoDriverName(int driver) {
  switch (driver) {
    case vdDirectDraw: return "wayland";
    case vdGDI: return "x11";
    default: return nullptr;
  }
}

namespace {

// The process's own value of a variable, read the first time the player touches it.
struct StartupValue {
  explicit StartupValue(const char* variable) : name(variable) {
    if (const char* v = std::getenv(variable)) value = v;
  }
  void Apply(const char* chosen) const {
    if (chosen)
      setenv(name, chosen, 1);
    else if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  const char* name;
  std::optional<std::string> value;
};

}  // namespace

void ApplyDriverChoice(int audioDriver, int videoDriver) {
  // These statics read the environment once, on the first call and before any Apply has changed
  // it, so later calls still restore the process's original value.
  static const StartupValue audio("SDL_AUDIODRIVER");
  static const StartupValue video("SDL_VIDEODRIVER");
  audio.Apply(AudioDriverName(audioDriver));
  video.Apply(VideoDriverName(videoDriver));
}

}  // namespace quadrel
