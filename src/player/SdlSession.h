#pragma once
// SDL started for one playback: the timer always, sound unless disabled. Sound that
// cannot start is not fatal (playback falls back to a silent device). Shut down
// when the session ends.
#include <string>

namespace quadrel {

class SdlSession {
 public:
  // False (with SDL's text) when SDL cannot start at all.
  bool Start(bool withAudio, std::string& error);
  ~SdlSession();

 private:
  unsigned started_ = 0;
};

// The drivers' names for the environment ("SDL_AUDIODRIVER", "SDL_VIDEODRIVER");
// null leaves the environment's choice alone.
const char* AudioDriverName(int driver);
const char* VideoDriverName(int driver);

}  // namespace quadrel
