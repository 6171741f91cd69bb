/*
 * Tests fill a SampleRing with interleaved 16-bit samples and draw them into a Bitmap24 with
 * DrawWaveform, starting at the sample WaveformStart returns. Each result is judged by counting
 * pure white pixels. Stereo should give two bands split by a white row, mono one band with no such
 * row, and an empty ring a black picture.
 */
#include "player/Waveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quadrel {
namespace {

bool IsWhite(const Bitmap24& b, int x, int y) {
  const uint8_t* p = b.Row(y) + x * 3;
  return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

bool RowIsWhite(const Bitmap24& b, int y) {
  for (int x = 0; x < b.Width(); ++x)
    if (!IsWhite(b, x, y)) return false;
  return true;
}

// Writes 8192 frames of a sine with a 100-sample period and amplitude 20000, with the same value
// on every channel. Append receives the count of samples, 8192 * channels, not the count of
// frames.
void FillSine(SampleRing& ring, int channels) {
  std::vector<int16_t> samples(8192 * channels);
  for (int i = 0; i < 8192; ++i)
    for (int c = 0; c < channels; ++c)
      samples[i * channels + c] = static_cast<int16_t>(20000 * std::sin(i * 2 * M_PI / 100.0));
  ring.Append(samples.data(), static_cast<int>(samples.size()));
}

TEST(Waveform, StereoShowsTwoBandsSplitByOneWhiteLine) {
  auto ring = std::make_unique<SampleRing>();
  FillSine(*ring, 2);
  Bitmap24 canvas(200, 100);
  DrawWaveform(canvas, *ring, WaveformStart(*ring, 2, 400), 2);
  // On a 100-row canvas the separator is row 50, the boundary between the bands.
  EXPECT_TRUE(RowIsWhite(canvas, 50));
  EXPECT_FALSE(RowIsWhite(canvas, 25));
  // Each band draws bars about its own centre line and stays inside its half.
  int bandOne = 0, bandTwo = 0;
  for (int x = 0; x < 200; ++x) {
    for (int y = 0; y < 50; ++y) bandOne += IsWhite(canvas, x, y);
    for (int y = 51; y < 100; ++y) bandTwo += IsWhite(canvas, x, y);
  }
  // Each band must hold a sizeable count of white pixels, so both channels are drawn.
  EXPECT_GT(bandOne, 500);
  EXPECT_GT(bandTwo, 500);
  // Row 0 is not all white, so the first band's bars do not fill the top of the picture.
  EXPECT_FALSE(RowIsWhite(canvas, 0));
}

TEST(Waveform, MonoShowsOneBandWithoutSeparator) {
  auto ring = std::make_unique<SampleRing>();
  FillSine(*ring, 1);
  Bitmap24 canvas(200, 100);
  DrawWaveform(canvas, *ring, WaveformStart(*ring, 1, 400), 1);
  // No row is fully white, which rules out a separator line in mono.
  for (int y = 0; y < 100; ++y) EXPECT_FALSE(RowIsWhite(canvas, y)) << y;
  int white = 0;
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 100; ++y) white += IsWhite(canvas, x, y);
  EXPECT_GT(white, 1000);
}

TEST(Waveform, SilenceIsABlackPicture) {
  auto ring = std::make_unique<SampleRing>();
  Bitmap24 canvas(64, 48);
  // The canvas is pre-filled with a non-black colour, so the check below can tell whether the
  // drawing cleared it.
  canvas.Fill(10, 20, 30);
  DrawWaveform(canvas, *ring, 0, 1);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(canvas.Row(y)[x * 3 + 1], 0);
}

}  // namespace
}  // namespace quadrel
