#pragma once
// Where decoded sound goes: the SDL audio device, or, when no device can be opened,
// a null device that pulls at the same pace so sound keeps the master clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quadrel {

// Fills len bytes of signed 16-bit native-endian interleaved samples.
using AudioPull = std::function<void(uint8_t* stream, int len)>;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void Start() = 0;
  // The buffer size the device asks for at each pull, in bytes.
  virtual int HardwareBufferSize() const = 0;
};

// Opens the SDL audio device (1024-sample buffers, signed 16-bit). On failure returns
// null and sets error to SDL's text.
std::unique_ptr<AudioDevice> OpenSdlAudio(int sampleRate, int channels, AudioPull pull, std::string& error);
// A device without sound that pulls 1024 samples every 1024 / sampleRate seconds.
std::unique_ptr<AudioDevice> OpenNullAudio(int sampleRate, int channels, AudioPull pull);

}  // namespace quadrel
