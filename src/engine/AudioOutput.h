#pragma once
// Decoded sound for one audio output: resampled and converted to the encoder's
// format, rate and channels (swr), kept in step with the picture (silence added or
// samples dropped, drift compensation), cut into encoder frames and encoded.
#include "engine/PacketWriter.h"

namespace quadrel {

// What a sound output takes from its run besides its own stream (whose settings,
// volume included, it took when it was made).
struct AudioOutputRun {
  PacketTarget to;
  int64_t runStartTime = 0;  // microseconds: the start of the converted part
  int verbosity = 0;
  bool exitOnError = false;  // a failed conversion ends the run instead of being logged
};

// frame->pts is in microseconds from the start of the converted part.
void OutputAudioFrame(const AudioOutputRun& run, OutputStream& out, InputStream& in, const AVFrame* frame);
// The end of the source: the resampler's and the FIFO's last samples, then the encoder.
void DrainAudio(const PacketTarget& to, OutputStream& out);

// The audio-sync decision for a block whose first sample belongs at `expected`
// (output samples) while the stream's next sample is at `next`: how many input
// samples to drop (<0) or output samples of silence to add (>0), or a drift to
// compensate. Nothing happens within 50 samples.
struct AudioSyncDecision {
  int64_t silence = 0;      // output samples of silence before the block
  int64_t dropInput = 0;    // input samples dropped from the block's start
  int compensation = 0;     // samples of stretch for the resampler
  bool compensate = false;
};
AudioSyncDecision DecideAudioSync(double delta, bool atStart, double driftThreshold, int outRate, int inRate,
                                  int audioSync);

}  // namespace quadrel
