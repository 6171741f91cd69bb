#pragma once
// The picture of a sound-only file: one band per channel with the recent samples
// drawn as white bars from the band's centre line.
#include "engine/support/Bitmap24.h"
#include "player/SampleRing.h"

namespace quadrel {

// The ring index to start drawing from: delaySamples (per channel) behind the write
// index, moved back to a rising zero crossing so the wave stands still.
int WaveformStart(const SampleRing& ring, int channels, int delaySamples);

// Fills the whole canvas black and draws channels bands from the ring at start.
void DrawWaveform(Bitmap24& canvas, const SampleRing& ring, int start, int channels);

}  // namespace quadrel
