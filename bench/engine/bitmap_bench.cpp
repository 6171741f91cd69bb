// The frame hook's two conversions at 1920x1080: a decoded picture to the 24-bit
// bitmap and back (Google Benchmark), each beside the library's scaler doing the same,
// the figure our own conversions have to beat.
#include <benchmark/benchmark.h>

#include "engine/support/BgrToYuv420.h"
#include "engine/support/FrameBitmap.h"
#include "engine/support/Yuv420ToBgr.h"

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

// Our conversion without vector instructions (what a processor without AVX2 would run).
void ToBitmapPlain(benchmark::State& state) {
  quadrel::Bitmap24 bitmap(1920, 1080);
  auto f = Picture(AV_PIX_FMT_YUV420P);
  for (auto _ : state) {
    quadrel::Yuv420ToBgrPlain(f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2], f->linesize[2],
                              1920, 1080, bitmap.Bits(), bitmap.Stride());
    benchmark::DoNotOptimize(bitmap.Bits());
  }
}
BENCHMARK(ToBitmapPlain)->Unit(benchmark::kMillisecond);

// The library's scaler at equal size, with the flag given (the converter asked for bicubic).
void ToBitmapThroughScaler(benchmark::State& state) {
  quadrel::Bitmap24 bitmap(1920, 1080);
  auto frame = Picture(AV_PIX_FMT_YUV420P);
  quadrel::SwsPtr scaler(sws_getCachedContext(nullptr, 1920, 1080, AV_PIX_FMT_YUV420P, 1920, 1080, AV_PIX_FMT_BGR24,
                                        static_cast<int>(state.range(0)), nullptr, nullptr, nullptr));
  uint8_t* dst[4] = {bitmap.Bits(), nullptr, nullptr, nullptr};
  const int dstStride[4] = {bitmap.Stride(), 0, 0, 0};
  for (auto _ : state)
    benchmark::DoNotOptimize(sws_scale(scaler.get(), frame->data, frame->linesize, 0, 1080, dst, dstStride));
}
BENCHMARK(ToBitmapThroughScaler)->Arg(SWS_BICUBIC)->Arg(SWS_POINT)->Unit(benchmark::kMillisecond);

void FromBitmap(benchmark::State& state) {
  quadrel::FrameBitmapConverter converter;
  quadrel::Bitmap24 bitmap;
  auto frame = Picture(AV_PIX_FMT_YUV420P);
  converter.ToBitmap(*frame, bitmap);
  for (auto _ : state) benchmark::DoNotOptimize(converter.FromBitmap(bitmap, *frame));
}
BENCHMARK(FromBitmap)->Unit(benchmark::kMillisecond);

// The same way back through the library's scaler, as the converter does for formats
// without a conversion of its own.
void FromBitmapThroughScaler(benchmark::State& state) {
  quadrel::FrameBitmapConverter converter;
  quadrel::Bitmap24 bitmap;
  auto frame = Picture(AV_PIX_FMT_YUV420P);
  converter.ToBitmap(*frame, bitmap);
  quadrel::SwsPtr scaler(sws_getCachedContext(nullptr, 1920, 1080, AV_PIX_FMT_BGR24, 1920, 1080, AV_PIX_FMT_YUV420P,
                                        static_cast<int>(state.range(0)), nullptr, nullptr, nullptr));
  const uint8_t* src[4] = {bitmap.Bits(), nullptr, nullptr, nullptr};
  const int srcStride[4] = {bitmap.Stride(), 0, 0, 0};
  for (auto _ : state)
    benchmark::DoNotOptimize(sws_scale(scaler.get(), src, srcStride, 0, 1080, frame->data, frame->linesize));
}
BENCHMARK(FromBitmapThroughScaler)->Arg(SWS_BICUBIC)->Arg(SWS_POINT)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
