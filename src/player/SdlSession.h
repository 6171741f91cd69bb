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

// Frees what SDL keeps for the calling thread (its error text among others). SDL frees
// it by itself only for threads it made: each of ours that calls SDL calls this last.
void EndSdlOnThisThread();

// The drivers' names for the environment ("SDL_AUDIODRIVER", "SDL_VIDEODRIVER");
// null stands for the default: the environment's own choice.
const char* AudioDriverName(int driver);
const char* VideoDriverName(int driver);
// Sets both variables for the next start of SDL. The default puts back the value the
// process was started with (or none), so a named driver chosen earlier does not stick.
void ApplyDriverChoice(int audioDriver, int videoDriver);

}  // namespace quadrel
