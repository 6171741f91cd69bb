// Speed of the frame effects on a full-HD frame, in pixels per second of the pixels each
// routine touches: the colour routines and the copy touch the whole frame, the
// blend and the text layer the layer's rectangle.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "batch/JobRecord.h"
#include "edit/BlendBitmap.h"
#include "edit/ColorAdjust.h"
#include "edit/GuiApplication.h"
#include "edit/TextLayer.h"
#include "engine/support/Bitmap24.h"

namespace quadrel {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Only the first width*3 bytes of each row are written, with a pattern that mixes x and y so the
// routines do not see uniform colour.
Bitmap24 TestFrame(int width, int height) {
  Bitmap24 b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x) b.Row(y)[x] = static_cast<uint8_t>((x * 7 + y * 3) ^ (x >> 4));
  return b;
}

// An iteration-invariant rate multiplies the value by the iteration count and divides by elapsed
// time, so a per-iteration pixel count becomes pixels per second.
void SetPixelRate(benchmark::State& state, int64_t pixelsPerIteration) {
  // Shown as pixels=...M/s, that is Mpixel/s.
  state.counters["pixels"] = benchmark::Counter(static_cast<double>(pixelsPerIteration),
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void FrameCopy(benchmark::State& state) {
  const Bitmap24 source = TestFrame(kWidth, kHeight);
  Bitmap24 dest(kWidth, kHeight);
  for (auto _ : state) {
    std::copy_n(source.Bits(), source.ByteSize(), dest.Bits());
    // DoNotOptimize and ClobberMemory together keep the compiler from dropping the writes as
    // unused.
    benchmark::DoNotOptimize(dest.Bits());
    benchmark::ClobberMemory();
  }
  SetPixelRate(state, int64_t{kWidth} * kHeight);
}
BENCHMARK(FrameCopy);

// Args: brightness, contrast, saturation.
void AdjustColorsFrame(benchmark::State& state) {
  // The frame is changed in place, so every iteration after the first works on the previous
  // iteration's result, not on the test pattern.
  Bitmap24 frame = TestFrame(kWidth, kHeight);
  for (auto _ : state) {
    AdjustColors(frame, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
                 static_cast<int32_t>(state.range(2)));
    benchmark::DoNotOptimize(frame.Bits());
    benchmark::ClobberMemory();
  }
  SetPixelRate(state, int64_t{kWidth} * kHeight);
}
BENCHMARK(AdjustColorsFrame)->ArgNames({"B", "C", "S"})->Args({400, 20, 255})->Args({400, 20, 300})->Args({255, 0, 0});

void AdjustExposureFrame(benchmark::State& state) {
  Bitmap24 frame = TestFrame(kWidth, kHeight);
  for (auto _ : state) {
    AdjustExposure(frame, 100.0f);
    benchmark::DoNotOptimize(frame.Bits());
    benchmark::ClobberMemory();
  }
  SetPixelRate(state, int64_t{kWidth} * kHeight);
}
BENCHMARK(AdjustExposureFrame);

void BlendLayer400x100(benchmark::State& state) {
  Bitmap24 frame = TestFrame(kWidth, kHeight);
  const Bitmap24 layer = TestFrame(400, 100);
  for (auto _ : state) {
    // At 760,900 the 400x100 layer covers x 760..1159 and y 900..999, all inside the 1920x1080
    // frame, so the rate counts its 40000 pixels.
    BlendBitmap(frame, layer, 760, 900, 125);
    benchmark::DoNotOptimize(frame.Bits());
    benchmark::ClobberMemory();
  }
  SetPixelRate(state, 400 * 100);
}
BENCHMARK(BlendLayer400x100);

// A 26-point text layer as the effects dialog creates it; Arg: 1 with background.
void TextLayerFrame(benchmark::State& state) {
  Bitmap24 frame = TestFrame(kWidth, kHeight);
  TWmRec layer;
  layer.Text = "Varnel Quadrel Converter";
  layer.Font.Name = "DejaVu Sans";
  layer.Font.Size = 26;
  layer.Font.Color = 0xFF0000;
  layer.TextLeft = 700;
  layer.TextTop = 500;
  layer.TextWidth = 420;
  layer.TextHeight = 41;
  layer.TextOpacity = 125;
  // Arg 0 draws the text alone; any other value also fills the background with BackColor.
  layer.HasBackColor = state.range(0) != 0;
  layer.BackColor = 0x008000;
  for (auto _ : state) {
    DrawTextLayer(frame, layer);
    benchmark::DoNotOptimize(frame.Bits());
    benchmark::ClobberMemory();
  }
  // The rate counts the layer rectangle, 420*41 = 17220 pixels, not the whole frame.
  SetPixelRate(state, int64_t{layer.TextWidth} * layer.TextHeight);
}
BENCHMARK(TextLayerFrame)->ArgName("background")->Arg(0)->Arg(1);

}  // namespace
}  // namespace quadrel

int main(int argc, char** argv) {
  // Called once before benchmark::Initialize, so it has run before any benchmark starts.
  quadrel::EnsureGuiApplication();
  benchmark::Initialize(&argc, argv);
  // Any argument Google Benchmark does not recognise ends the program with 1 before a benchmark
  // runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
