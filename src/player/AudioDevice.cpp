/*
 * Provides two AudioDevice kinds behind one pull callback. One wraps an SDL audio device whose
 * callback thread zeroes each buffer and asks pull to fill it. The other is a silent thread that
 * calls pull once per period of 1024 frames. OpenSdlAudio picks the silent one when SDL's dummy
 * driver is active; otherwise it opens SDL and returns null on failure. No pull happens before
 * Start, and destroying either device stops the pulls before the object goes.
 */
#include "player/AudioDevice.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

namespace quadrel {
namespace {

constexpr int kDeviceSamples = 1024;

class SdlAudioDevice final : public AudioDevice {
 public:
  explicit SdlAudioDevice(AudioPull pull) : pull_(std::move(pull)) {}
  ~SdlAudioDevice() override {
    // Returns once the callback has finished; it is never called again.
    if (device_) SDL_CloseAudioDevice(device_);
  }
  bool Open(int sampleRate, int channels, std::string& error) {
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.silence = 0;
    wanted.samples = kDeviceSamples;
    wanted.callback = &SdlAudioDevice::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!device_) {
      error = SDL_GetError();
      return false;
    }
    // obtained.size is the byte size SDL actually uses per callback, for example 1024 samples x 2
    // channels x 2 bytes = 4096, and it may differ from the request.
    bufferSize_ = static_cast<int>(obtained.size);
    return true;
  }
  void Start() override { SDL_PauseAudioDevice(device_, 0); }
  int HardwareBufferSize() const override { return bufferSize_; }

 private:
  static void SDLCALL Callback(void* self, Uint8* stream, int len) {
    // The buffer is cleared first, so a pull that mixes into it or writes nothing leaves silence
    // rather than stale data.
    SDL_memset(stream, 0, static_cast<size_t>(len));
    static_cast<SdlAudioDevice*>(self)->pull_(stream, len);
  }
  AudioPull pull_;
  SDL_AudioDeviceID device_ = 0;
  int bufferSize_ = 0;
};

class NullAudioDevice final : public AudioDevice {
 public:
  NullAudioDevice(int sampleRate, int channels, AudioPull pull)
      : pull_(std::move(pull)), rate_(sampleRate), bufferSize_(kDeviceSamples * channels * 2) {}
  ~NullAudioDevice() override {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  void Start() override {
    if (thread_.joinable()) return;
    thread_ = std::thread([this] { Run(); });
  }
  int HardwareBufferSize() const override { return bufferSize_; }

 private:
  void Run() {
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> buffer(static_cast<size_t>(bufferSize_));
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(kDeviceSamples) / (rate_ > 0 ? rate_ : 44100)));
    auto next = Clock::now();
    while (!stop_) {
      std::fill(buffer.begin(), buffer.end(), 0);
      pull_(buffer.data(), bufferSize_);
      next += period;
      // Sleeping until an absolute time keeps the pace from drifting by however long pull takes.
      std::this_thread::sleep_until(next);
    }
  }
  AudioPull pull_;
  int rate_;
  int bufferSize_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenSdlAudio(int sampleRate, int channels, AudioPull pull, std::string& error) {
  // SDL's dummy driver asks for the next buffer after whole milliseconds (21 for 21.3),
  // so a sound clock on it runs fast; the silent device keeps real time.
  if (const char* driver = SDL_GetCurrentAudioDriver(); driver && std::string_view(driver) == "dummy")
    return OpenNullAudio(sampleRate, channels, std::move(pull));
  auto device = std::make_unique<SdlAudioDevice>(std::move(pull));
  if (!device->Open(sampleRate, channels, error)) return nullptr;
  return device;
}

std::unique_ptr<AudioDevice> OpenNullAudio(int sampleRate, int channels, AudioPull pull) {
  return std::make_unique<NullAudioDevice>(sampleRate, channels, std::move(pull));
}

}  // namespace quadrel
