#pragma once
// The system sound library (ALSA) prints its own error lines to stderr when SDL
// probes it on a machine without a sound card. The player says what happened in
// one line of its own, so those lines are silenced.

namespace quadrel {

// Installs a silent error handler in the sound library when it is present; once per
// process, before SDL first starts its sound.
void QuietSoundLibrary();

}  // namespace quadrel
