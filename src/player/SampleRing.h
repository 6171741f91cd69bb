#pragma once
// The last samples played, written by the audio callback and read by the waveform.
// Entries are relaxed atomics: a torn read only shows as a momentary glitch.
#include <array>
#include <atomic>
#include <cstdint>

namespace quadrel {

inline constexpr int kSampleRingSize = 131072;

struct SampleRing {
  std::array<std::atomic<int16_t>, kSampleRingSize> samples{};
  std::atomic<int> writeIndex{0};

  int16_t At(int index) const {
    return samples[static_cast<std::size_t>(((index % kSampleRingSize) + kSampleRingSize) % kSampleRingSize)]
        .load(std::memory_order_relaxed);
  }
  // Appends interleaved samples, wrapping at the end.
  void Append(const int16_t* data, int count) {
    int w = writeIndex.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
      samples[static_cast<std::size_t>(w)].store(data[i], std::memory_order_relaxed);
      if (++w >= kSampleRingSize) w = 0;
    }
    writeIndex.store(w, std::memory_order_release);
  }
};

}  // namespace quadrel
