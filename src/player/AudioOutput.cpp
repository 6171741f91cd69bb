// Sound: decoding into signed 16-bit chunks and the device's pull callback, which
// mixes them at the player's volume (or writes silence when muted).
#include <SDL.h>

#include <algorithm>

#include "player/PipelineStages.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/time.h>
}

namespace quadrel {
namespace {

// A video whose pictures do not come (a broken stream) does not keep the sound waiting longer...
constexpr int64_t kSoundHoldLimitUs = 1000000;
// ...but one whose first picture is decoded and waits for the display (a window being made) does.
constexpr int64_t kSoundHoldForDisplayUs = 5000000;
// Sound starting later than the pictures by more than this gets silence in front...
constexpr double kSilenceGapSeconds = 0.02;
// ...unless the gap is so long that the time stamps cannot be meant.
constexpr double kLongestLeadingSilence = 60.0;

// Makes the converter from the frame's format to the device's when the frame's differs.
bool PrepareResampler(PlaybackState& s, const AVFrame& frame) {
  const int channels = frame.ch_layout.nb_channels;
  if (s.resampler && s.resamplerFormat == frame.format && s.resamplerRate == frame.sample_rate &&
      s.resamplerChannels == channels)
    return true;
  s.resampler.reset();
  AVChannelLayout out{};
  av_channel_layout_default(&out, s.audioChannels);
  SwrContext* raw = nullptr;
  AVChannelLayout in{};
  av_channel_layout_copy(&in, &frame.ch_layout);
  const int made = swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_S16, s.audioRate, &in,
                                       static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
  av_channel_layout_uninit(&out);
  av_channel_layout_uninit(&in);
  SwrPtr resampler(raw);
  if (made < 0 || !resampler || swr_init(resampler.get()) < 0) {
    const char* from = av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame.format));
    s.host.ReportError(std::string("Cannot convert ") + (from ? from : "?") + " sample format to s16 sample format",
                       false);
    return false;
  }
  s.resampler = std::move(resampler);
  s.resamplerFormat = frame.format;
  s.resamplerRate = frame.sample_rate;
  s.resamplerChannels = channels;
  return true;
}

// Converts the received frame into audioBuffer; the size in bytes, or -1.
int ConvertFrame(PlaybackState& s, const AVFrame& frame) {
  if (!PrepareResampler(s, frame)) return -1;
  const int outSamples = swr_get_out_samples(s.resampler.get(), frame.nb_samples);
  if (outSamples <= 0) return 0;
  const size_t bytes = static_cast<size_t>(outSamples) * static_cast<size_t>(s.audioChannels) * 2;
  if (s.audioBuffer.size() < bytes) s.audioBuffer.resize(bytes);
  uint8_t* out[1] = {s.audioBuffer.data()};
  const int converted = swr_convert(s.resampler.get(), out, outSamples,
                                    const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
  if (converted < 0) {
    s.host.ReportError("av_audio_convert() failed", false);
    return -1;
  }
  return converted * s.audioChannels * 2;
}

// Silence in front of sound that starts after the place playback starts from (the
// first picture's time): at most a tenth of a second per call, timed on the sound
// clock like any chunk. Its size in bytes, or 0 when the sound is due.
int LeadingSilence(PlaybackState& s, double soundTime) {
  const double from = s.soundStartsAt;
  if (from < 0) return 0;
  const double gap = soundTime - from;
  if (gap < kSilenceGapSeconds || gap > kLongestLeadingSilence) {
    s.soundStartsAt = -1;
    return 0;
  }
  const int frameBytes = 2 * s.audioChannels;
  const int frames = static_cast<int>(std::min(gap, 0.1) * s.audioRate);
  if (frames <= 0) {
    s.soundStartsAt = -1;
    return 0;
  }
  const size_t bytes = static_cast<size_t>(frames) * static_cast<size_t>(frameBytes);
  if (s.audioBuffer.size() < bytes) s.audioBuffer.resize(bytes);
  std::fill_n(s.audioBuffer.begin(), bytes, uint8_t{0});
  const double end = from + static_cast<double>(frames) / s.audioRate;
  s.soundStartsAt = end;
  s.audioClock = end;
  return static_cast<int>(bytes);
}

// Decodes the next chunk into audioBuffer; its size in bytes, or -1 when there is
// nothing to play now (paused, aborted, or the queue is empty).
int DecodeAudioChunk(PlaybackState& s) {
  AVCodecContext* codec = s.audioCodec.get();
  if (!s.audioFrame) s.audioFrame.reset(av_frame_alloc());
  AVFrame* frame = s.audioFrame.get();
  if (!codec || !frame) return -1;
  for (;;) {
    while (!s.paused) {
      if (!s.audioFramePending) {
        const int received = avcodec_receive_frame(codec, frame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
        if (received < 0) {
          s.host.ReportInfo("avcodec_decode_audio2() failed");
          break;
        }
        s.audioFramePending = true;
      }
      const int64_t pts = frame->best_effort_timestamp;
      const double time = pts != AV_NOPTS_VALUE ? static_cast<double>(pts) * av_q2d(s.audioStream->time_base)
                                                : static_cast<double>(s.audioClock);
      if (s.soundDropBefore >= 0 && frame->sample_rate > 0) {
        // Sound that is over before the place a seek asked for is not played.
        const double end = time + static_cast<double>(frame->nb_samples) / frame->sample_rate;
        if (end <= s.soundDropBefore) {
          s.audioClock = end;  // the clock follows the seek even when no sound is left after it
          av_frame_unref(frame);
          s.audioFramePending = false;
          continue;
        }
        s.soundDropBefore = -1;
      }
      if (const int silence = LeadingSilence(s, time); silence > 0) return silence;
      s.audioClock = time;
      const int size = ConvertFrame(s, *frame);
      av_frame_unref(frame);
      s.audioFramePending = false;
      if (size <= 0) continue;
      s.audioClock = s.audioClock + static_cast<double>(size) / (s.audioChannels * 2.0 * s.audioRate);
      return size;
    }
    if (s.paused || s.audioQueue.Aborted()) return -1;
    QueuedPacket item;
    if (s.audioQueue.Get(item, false) <= 0) return -1;
    if (item.flush) {
      avcodec_flush_buffers(codec);
      av_frame_unref(frame);
      s.audioFramePending = false;
      s.soundDropBefore = s.seekLandsAt;
      continue;
    }
    if (!item.packet || item.IsEndMarker()) continue;
    const int sent = avcodec_send_packet(codec, item.packet.get());
    if (sent < 0 && sent != AVERROR(EAGAIN)) s.host.ReportInfo("avcodec_decode_audio2() failed");
  }
}

}  // namespace

void HoldSound(PlaybackState& s) {
  s.soundFlowing = false;
  s.soundStartsAt = -1;
  s.soundHeldSince = av_gettime_relative();
}

void ReleaseSound(PlaybackState& s, double startsAt) {
  s.soundStartsAt = startsAt;
  s.soundHeldSince = 0;
}

void AudioCallback(PlaybackState& s, uint8_t* stream, int len) {
  const int64_t now = av_gettime_relative();
  s.lastCallbackTime = now;
  if (const int64_t held = s.soundHeldSince) {
    const bool displayComing = !s.surfaceReady || s.startSerial > s.startShownSerial;
    if (now - held < (displayComing ? kSoundHoldForDisplayUs : kSoundHoldLimitUs)) return;  // the buffer is already silent
    s.soundHeldSince = 0;
  }
  bool decoded = false;
  while (len > 0) {
    int index = s.audioBufferIndex;
    int size = s.audioBufferSize;
    if (index >= size) {
      const int chunk = DecodeAudioChunk(s);
      if (s.audioQueue.Aborted()) return;
      if (chunk < 0) {
        if (s.audioBuffer.size() < static_cast<size_t>(kSilenceBytes)) s.audioBuffer.resize(kSilenceBytes);
        std::fill_n(s.audioBuffer.begin(), kSilenceBytes, uint8_t{0});
        size = kSilenceBytes;
      } else {
        size = chunk;
        decoded = true;
        if (s.showAudio == 1)
          s.sampleRing.Append(reinterpret_cast<const int16_t*>(s.audioBuffer.data()), size / 2);
      }
      index = 0;
      s.audioBufferSize = size;
      s.audioBufferIndex = 0;
    }
    const int count = std::min(len, size - index);
    if (!s.host.Muted())
      SDL_MixAudioFormat(stream, s.audioBuffer.data() + index, AUDIO_S16SYS, static_cast<Uint32>(count),
                         std::clamp(s.host.Volume(), 0, SDL_MIX_MAXVOLUME));
    len -= count;
    stream += count;
    s.audioBufferIndex = index + count;
  }
  // Set last, so whoever waits for it reads a clock that is whole.
  if (decoded) s.soundFlowing = true;
  if (decoded && !s.soundHeard.exchange(true)) {
    std::lock_guard<std::mutex> guard(s.statsLock);
    s.stats.firstSoundMs = static_cast<double>(now) / 1000.0 - s.openedAt * 1000.0;
  }
}

double AudioClockNow(const PlaybackState& s) {
  const int pending = s.audioBufferSize - s.audioBufferIndex;
  const double bytesPerSecond = static_cast<double>(s.audioRate) * 2.0 * s.audioChannels;
  double clock = s.audioClock;
  if (bytesPerSecond <= 0) return clock;
  clock -= pending / bytesPerSecond;
  // What is heard lags what the device was handed by the device's buffer; between two
  // calls for more sound it moves on with real time instead of in steps of a buffer.
  const int64_t callback = s.lastCallbackTime;
  if (callback && !s.paused && s.hardwareBufferSize > 0) {
    const double buffered = s.hardwareBufferSize / bytesPerSecond;
    const double since = static_cast<double>(av_gettime_relative() - callback) / 1000000.0;
    clock -= buffered - std::clamp(since, 0.0, buffered);
  }
  return clock;
}

}  // namespace quadrel
