/*
 * Draws a sound-only file's picture from the shared sample ring. WaveformStart picks an index to
 * draw from, and DrawWaveform paints one band per channel from there. Channels are read
 * interleaved: each channel's next sample lies channels steps on.
 */
#include "player/Waveform.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace quadrel {
namespace {

// Keeps any index inside the ring, negative ones included: -1 becomes kSampleRingSize - 1.
int Wrap(int index) { return ((index % kSampleRingSize) + kSampleRingSize) % kSampleRingSize; }

void WhitePixel(Bitmap24& canvas, int x, int y) {
  uint8_t* p = canvas.Row(y) + x * 3;
  p[0] = p[1] = p[2] = 255;
}

}  // namespace

int WaveformStart(const SampleRing& ring, int channels, int delaySamples) {
  channels = channels < 1 ? 1 : channels;
  int start = Wrap(ring.writeIndex.load(std::memory_order_acquire) - delaySamples * channels);
  int best = start;
  int bestScore = INT_MIN;
  // Steps back from the delayed index one frame at a time. It looks for a place where the samples
  // 4 and 5 frames on differ in sign and the first sample minus the one 9 frames on is largest.
  // When no sign change is found, start is returned.
  for (int i = 0; i < 1000; i += channels) {
    const int idx = Wrap(start - i);
    const int a = ring.At(idx);
    const int b = ring.At(idx + 4 * channels);
    const int c = ring.At(idx + 5 * channels);
    const int d = ring.At(idx + 9 * channels);
    const int score = a - d;
    if (score > bestScore && ((b ^ c) < 0)) {
      bestScore = score;
      best = idx;
    }
  }
  return best;
}

void DrawWaveform(Bitmap24& canvas, const SampleRing& ring, int start, int channels) {
  if (canvas.Empty()) return;
  std::memset(canvas.Bits(), 0, canvas.ByteSize());
  channels = channels < 1 ? 1 : channels;
  const int width = canvas.Width();
  const int bandHeight = canvas.Height() / channels;
  const int halfRange = bandHeight * 9 / 20;
  for (int ch = 0; ch < channels; ++ch) {
    const int centre = ch * bandHeight + bandHeight / 2;
    int index = start + ch;
    for (int x = 0; x < width; ++x, index += channels) {
      // 16384 with a band of 100 rows (halfRange 45) gives 22, a bar of 22 rows from the centre.
      const int y = (ring.At(index) * halfRange) >> 15;
      const int top = y >= 0 ? centre : centre + y;
      for (int row = top; row < top + std::abs(y); ++row) {
        if (row >= 0 && row < canvas.Height()) WhitePixel(canvas, x, row);
      }
    }
  }
  for (int ch = 1; ch < channels; ++ch) {
    const int y = ch * bandHeight;
    for (int x = 0; x < width; ++x) WhitePixel(canvas, x, y);
  }
}

}  // namespace quadrel
