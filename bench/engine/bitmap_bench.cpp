// The frame hook's two conversions at 1920x1080: a decoded picture to the 24-bit
// bitmap and back (Google Benchmark).
#include <benchmark/benchmark.h>

#include "engine/support/FrameBitmap.h"

namespace {

quadrel::FramePtr Picture(AVPixelFormat format) {
  quadrel::FramePtr frame = quadrel::MakeFrame();
  frame->width = 1920;
  frame->height = 1080;
  frame->format = format;
  av_frame_get_buffer(frame.get(), 0);
  for (int p = 0; p < 4 && frame->data[p]; ++p)
    for (int y = 0; y < (p ? 540 : 1080); ++y)
      for (int x = 0; x < frame->linesize[p]; ++x) frame->data[p][y * frame->linesize[p] + x] = static_cast<uint8_t>(x + y);
  return frame;
}

void ToBitmap(benchmark::State& state) {
  quadrel::FrameBitmapConverter converter;
  quadrel::Bitmap24 bitmap;
  auto frame = Picture(AV_PIX_FMT_YUV420P);
  for (auto _ : state) benchmark::DoNotOptimize(converter.ToBitmap(*frame, bitmap));
}
BENCHMARK(ToBitmap)->Unit(benchmark::kMillisecond);

void FromBitmap(benchmark::State& state) {
  quadrel::FrameBitmapConverter converter;
  quadrel::Bitmap24 bitmap;
  auto frame = Picture(AV_PIX_FMT_YUV420P);
  converter.ToBitmap(*frame, bitmap);
  for (auto _ : state) benchmark::DoNotOptimize(converter.FromBitmap(bitmap, *frame));
}
BENCHMARK(FromBitmap)->Unit(benchmark::kMillisecond);

// The same way back through the library's scaler, as the converter does for formats
// without a conversion of its own: the figure the SSSE3 conversion has to beat.
void FromBitmapThroughScaler(benchmark::State& state) {
  quadrel::FrameBitmapConverter converter;
  quadrel::Bitmap24 bitmap;
  auto frame = Picture(AV_PIX_FMT_YUV420P);
  converter.ToBitmap(*frame, bitmap);
  quadrel::SwsPtr scaler(sws_getContext(1920, 1080, AV_PIX_FMT_BGR24, 1920, 1080, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                        nullptr, nullptr, nullptr));
  const uint8_t* src[4] = {bitmap.Bits(), nullptr, nullptr, nullptr};
  const int srcStride[4] = {bitmap.Stride(), 0, 0, 0};
  for (auto _ : state)
    benchmark::DoNotOptimize(sws_scale(scaler.get(), src, srcStride, 0, 1080, frame->data, frame->linesize));
}
BENCHMARK(FromBitmapThroughScaler)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
