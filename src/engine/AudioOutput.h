#pragma once
// Decoded sound for one audio output: resampled and converted to the encoder's
// format, rate and channels (swr), kept in step with the picture (silence added or
// samples dropped, drift compensation), cut into encoder frames and encoded.
#include "engine/TaskState.h"

namespace quadrel {

class TCustomFFmpeg;

// frame->pts is in microseconds from the start of the converted part.
void OutputAudioFrame(TCustomFFmpeg& task, OutputStream& out, InputStream& in, const AVFrame* frame);
// The end of the source: the resampler's and the FIFO's last samples, then the encoder.
void DrainAudio(TCustomFFmpeg& task, OutputStream& out);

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
