#pragma once
// The stages of the pipeline as the other stages see them (not for the player).
#include "player/PlaybackState.h"

namespace quadrel {

void RunReadThread(PlaybackState& state);
void RunVideoThread(PlaybackState& state);
void RunSubtitleThread(PlaybackState& state);
void RunRefreshThread(PlaybackState& state);

bool OpenStream(PlaybackState& state, int streamIndex);
void CloseStream(PlaybackState& state, int streamIndex);

// Fills len bytes for the sound device (SDL's audio thread).
void AudioCallback(PlaybackState& state, uint8_t* stream, int len);

// Sound waits (silent) until the first picture after a flush is queued, at most a second.
void HoldSound(PlaybackState& state);
// Lets the sound go; with a time, sound that starts later than that is preceded by silence.
void ReleaseSound(PlaybackState& state, double startsAt = -1);

// Frees the decoded subtitles waiting for their time. Subtitles decoded before a seek
// would hold the queue until playback reaches them, keeping out those of the new place.
void ClearSubtitleQueue(PlaybackState& state);

// Runs the seek the player asked for (reading thread).
void ExecuteSeek(PlaybackState& state);

}  // namespace quadrel
