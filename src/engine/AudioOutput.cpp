/*
 * Takes decoded audio blocks for one output stream and turns them into encoded packets. A swr
 * resampler is built when first needed and rebuilt whenever the input format, rate or layout
 * changes. Each block is placed on the output sample clock, then input is cut, silence added or
 * the resampler told to stretch to hold sync. The converted samples go through the FIFO into
 * encoder-sized frames. out.syncOpts counts samples already sent to the encoder and is the next
 * frame's pts. DrainAudio must follow the last OutputAudioFrame, since it flushes the resampler
 * and the encoder.
 */
#include "engine/AudioOutput.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/FFmpegException.h"
#include "engine/TaskLog.h"

namespace quadrel {

// delta is in output samples. With outRate 48000 and driftThreshold 0.1 the gate is 4800 samples.
// A delta of 6000 adds 6000 samples of silence. A delta of -9600 with inRate 44100 drops
// 9600*44100/48000 = 8820 input samples. Inside the gate and not at the start, a delta of 200 with
// audioSync 100 becomes a compensation of 100.
AudioSyncDecision DecideAudioSync(double delta, bool atStart, double driftThreshold, int outRate, int inRate,
                                  int audioSync) {
  AudioSyncDecision d;
  if (std::fabs(delta) <= 50) return d;
  if (atStart || std::fabs(delta) > driftThreshold * outRate) {
    if (delta < 0)
      d.dropInput = static_cast<int64_t>(-delta * inRate / outRate);
    else
      d.silence = static_cast<int64_t>(delta);
  } else if (audioSync > 1) {
    d.compensate = true;
    // The stretch is limited to plus or minus audioSync samples; with audioSync 0 or 1 a small
    // drift is left alone.
    d.compensation = static_cast<int>(std::clamp<double>(delta, -audioSync, audioSync));
  }
  return d;
}

namespace {

// A channel layout of ours, freed with it.
struct ChannelLayout {
  // Starts zeroed, so the destructor's uninit is harmless whether or not a layout was ever set.
  AVChannelLayout layout{};
  ChannelLayout() = default;
  // Copying is deleted because two copies would each free the same channel map.
  ChannelLayout(const ChannelLayout&) = delete;
  ChannelLayout& operator=(const ChannelLayout&) = delete;
  ~ChannelLayout() { av_channel_layout_uninit(&layout); }
};

// The layout itself when its channels have names; otherwise the usual layout of
// that many channels, or the first channels of the named order (front left, front
// right, centre, ...) when there is no usual one.
void NameLayout(const AVChannelLayout& given, ChannelLayout& named) {
  const int channels = given.nb_channels;
  if (given.order == AV_CHANNEL_ORDER_NATIVE) {
    av_channel_layout_copy(&named.layout, &given);
    return;
  }
  av_channel_layout_default(&named.layout, channels);
  // The mask below needs one bit per channel, so a count outside 1 to 63 keeps whatever the
  // default call gave.
  if (named.layout.order == AV_CHANNEL_ORDER_NATIVE || channels <= 0 || channels > 63) return;
  av_channel_layout_uninit(&named.layout);
  // For example 10 channels give mask 0x3FF, the first ten named channels.
  av_channel_layout_from_mask(&named.layout, (uint64_t{1} << channels) - 1);
}

// Only grows; capacity counts samples per channel. Growing frees the old buffer first, so earlier
// contents are lost. The buffer is not re-made when only channels or format change, so callers
// pass the encoder's channels and format every time.
uint8_t** Reserve(SampleBuffer& buffer, int samples, int channels, AVSampleFormat format) {
  if (samples <= buffer.capacity) return buffer.data;
  buffer.Free();
  if (av_samples_alloc_array_and_samples(&buffer.data, nullptr, channels, samples, format, 0) < 0)
    throw FFmpegException("Out of memory in do_audio_out");
  buffer.capacity = samples;
  return buffer.data;
}

void EnsureResampler(OutputStream& out, const AVFrame* frame, int verbosity) {
  AudioState& audio = out.audio;
  AVCodecContext* enc = out.encoder.get();
  const auto format = static_cast<AVSampleFormat>(frame->format);
  // The existing resampler is kept while the frame's format, rate and layout match the ones it was
  // built for.
  if (audio.resampler && audio.resamplerInFormat == format && audio.resamplerInRate == frame->sample_rate &&
      av_channel_layout_compare(&audio.resamplerInLayout, &frame->ch_layout) == 0)
    return;
  // The warning is only logged when no resampler exists yet, so it appears once and not again on
  // each rebuild.
  if (format != AV_SAMPLE_FMT_S16 && format != enc->sample_fmt && verbosity > 0 &&
      !audio.resampler)
    TaskLog(TaskLogLevel::Verbose, "Warning, using s16 intermediate sample format for resampling");
  const int volume = audio.volume;
  // made takes the context even when setup fails, so a half-built one is released with it.
  auto makeResampler = [&](AVChannelLayout& inLayout, AVChannelLayout& outLayout, SwrPtr& made) {
    SwrContext* raw = nullptr;
    int result = swr_alloc_set_opts2(&raw, &outLayout, enc->sample_fmt, enc->sample_rate, &inLayout, format,
                                     frame->sample_rate, 0, nullptr);
    made.reset(raw);
    if (result < 0) return result;
    av_opt_set_int(raw, "filter_size", 16, 0);
    av_opt_set_int(raw, "phase_shift", 10, 0);
    av_opt_set_int(raw, "linear_interp", 0, 0);
    av_opt_set_double(raw, "cutoff", 0.8, 0);
    // 256 is unit volume; 512 gives a rematrix volume of 2.0.
    if (volume != 256) av_opt_set_double(raw, "rematrix_volume", volume / 256.0, 0);
    return swr_init(raw);
  };
  SwrPtr resampler;
  int result;
  {
    ChannelLayout inLayout;
    // A layout with no channel order is mixed as the default layout for its channel count.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
      av_channel_layout_default(&inLayout.layout, frame->ch_layout.nb_channels);
    else
      av_channel_layout_copy(&inLayout.layout, &frame->ch_layout);
    result = makeResampler(inLayout.layout, enc->ch_layout, resampler);
  }
  if (result < 0) {
    // Layouts the resampler cannot mix (channels without names, more than the usual
    // eight): name the channels in their usual order and mix those.
    ChannelLayout inLayout;
    ChannelLayout outLayout;
    NameLayout(frame->ch_layout, inLayout);
    NameLayout(enc->ch_layout, outLayout);
    result = makeResampler(inLayout.layout, outLayout.layout, resampler);
  }
  if (result < 0)
    throw FFmpegException(Printf("Can not resample %d channels @ %d Hz to %d channels @ %d Hz",
                                 frame->ch_layout.nb_channels, frame->sample_rate, enc->ch_layout.nb_channels,
                                 enc->sample_rate));
  // The stored state changes only after a resampler was built; on the throw above the old
  // resampler and its keys stay as they were.
  audio.resampler = std::move(resampler);
  audio.resamplerInFormat = format;
  audio.resamplerInRate = frame->sample_rate;
  // The old layout is released before the copy overwrites it.
  av_channel_layout_uninit(&audio.resamplerInLayout);
  av_channel_layout_copy(&audio.resamplerInLayout, &frame->ch_layout);
}

// Sends one frame of `samples` samples from the FIFO (padded with silence to
// `padTo` when larger) to the encoder and writes what comes out.
void EncodeFromFifo(const PacketTarget& to, OutputStream& out, int samples, int padTo) {
  AudioState& audio = out.audio;
  AVCodecContext* enc = out.encoder.get();
  AVFrame* frame = audio.frame.get();
  const int size = std::max(samples, padTo);
  // The frame buffer is re-made only when the frame size changes or there is none. Otherwise
  // make_writable gives a private copy if the buffer is still shared, for example after the
  // previous send.
  if (frame->nb_samples != size || !frame->buf[0]) {
    av_frame_unref(frame);
    frame->nb_samples = size;
    frame->format = enc->sample_fmt;
    frame->sample_rate = enc->sample_rate;
    if (av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0)
      throw FFmpegException("Out of memory in do_audio_out");
  } else if (av_frame_make_writable(frame) < 0) {
    throw FFmpegException("Out of memory in do_audio_out");
  }
  // The caller must have at least `samples` in the FIFO.
  if (av_audio_fifo_read(audio.fifo.get(), reinterpret_cast<void**>(frame->data), samples) < samples)
    throw FFmpegException("Internal error, buffer size too small");
  // With 700 samples left and a frame size of 1024, 324 samples of silence fill the rest.
  if (size > samples)
    av_samples_set_silence(frame->data, samples, size - samples, enc->ch_layout.nb_channels, enc->sample_fmt);
  frame->pts = out.syncOpts;
  if (avcodec_send_frame(enc, frame) < 0) throw FFmpegException("Audio encoding failed");
  // The clock advances by the padded size, so the padding counts as output time.
  out.syncOpts += size;
  ++out.frameNumber;
  to.WriteEncoded(out);
}

void EncodeReadyFrames(const PacketTarget& to, OutputStream& out) {
  AVCodecContext* enc = out.encoder.get();
  // Codecs that take any frame size get 4096-sample frames; the rest get exactly their frame_size.
  const bool variable = (enc->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || enc->frame_size <= 1;
  const int frameSize = variable ? 4096 : enc->frame_size;
  // Stops at maxFrames, leaving the rest queued.
  while (av_audio_fifo_size(out.audio.fifo.get()) >= frameSize && out.frameNumber < out.maxFrames)
    EncodeFromFifo(to, out, frameSize, 0);
}

// Beyond this the start is kept as a time stamp rather than as silence.
constexpr double kMostLeadingSilenceSeconds = 10.0;

// Written in chunks of at most 8192 through the reused silence buffer: 20000 samples go as 8192,
// 8192 and 3616.
void WriteSilence(OutputStream& out, int64_t samples) {
  AVCodecContext* enc = out.encoder.get();
  while (samples > 0) {
    const int chunk = static_cast<int>(std::min<int64_t>(samples, 8192));
    uint8_t** data = Reserve(out.audio.silence, chunk, enc->ch_layout.nb_channels, enc->sample_fmt);
    av_samples_set_silence(data, 0, chunk, enc->ch_layout.nb_channels, enc->sample_fmt);
    if (av_audio_fifo_write(out.audio.fifo.get(), reinterpret_cast<void**>(data), chunk) < chunk)
      throw FFmpegException("av_fifo_realloc2() failed");
    samples -= chunk;
  }
}

}  // namespace

void OutputAudioFrame(const AudioOutputRun& run, OutputStream& out, InputStream& in, const AVFrame* frame) {
  AudioState& audio = out.audio;
  AVCodecContext* enc = out.encoder.get();
  const int orate = enc->sample_rate;
  const int irate = frame->sample_rate;
  // Blocks with no rate or no samples are dropped before any state changes.
  if (irate <= 0 || frame->nb_samples <= 0) return;
  EnsureResampler(out, frame, run.verbosity);
  SwrContext* swr = audio.resampler.get();

  // Where this block belongs on the output's sample clock.
  const int64_t ptsUs = frame->pts == AV_NOPTS_VALUE ? in.pts : frame->pts;
  // With pts 1,500,000 µs, a run start of 500,000 µs and an output rate of 48000, the block
  // belongs at sample 48000.
  const double expected = static_cast<double>(ptsUs - run.runStartTime) * orate / AV_TIME_BASE;
  // The stream's next sample: those encoded, plus those queued in the FIFO, plus those held in the
  // resampler.
  const int64_t next = out.syncOpts + av_audio_fifo_size(audio.fifo.get()) + swr_get_delay(swr, orate);
  int64_t skipInput = 0;
  const int audioSync = audio.sync;
  if (audio.fifoStart == kTimeNotSet) {
    // The first block: samples before the start of the converted part are cut.
    if (expected < 0) skipInput = static_cast<int64_t>(-expected * irate / orate);
    if (skipInput >= frame->nb_samples) return;
    audio.fifoStart = 0;
    // Only without audio sync; a gap over ten seconds (480000 samples at 48000 Hz) moves the clock
    // instead of queuing silence.
    if (audioSync == 0 && expected > 0) {
      // Sound that starts after the converted part does gets silence in front of it:
      // containers that cannot say where a stream starts (AVI, DV, plain sound files)
      // would otherwise play it early.
      if (expected <= kMostLeadingSilenceSeconds * orate)
        WriteSilence(out, llround(expected));
      else
        out.syncOpts = llround(expected);
    }
  }
  // Sync decisions are skipped for a first block already being cut, so the two cuts never add up.
  if (audioSync != 0 && skipInput == 0) {
    const AudioSyncDecision d = DecideAudioSync(expected - static_cast<double>(next), in.atStart,
                                                audio.driftThreshold, orate, irate, audioSync);
    const int verbosity = run.verbosity;
    if (d.dropInput > 0) {
      if (verbosity > 2) TaskLog(TaskLogLevel::Verbose, Printf("discarding %d audio samples", static_cast<int>(d.dropInput)));
      skipInput = d.dropInput;
    } else if (d.silence > 0) {
      if (verbosity > 2) TaskLog(TaskLogLevel::Verbose, Printf("adding %d audio samples of silence", static_cast<int>(d.silence)));
      WriteSilence(out, d.silence);
      // Once silence has been added or input dropped, the stream is no longer at its start, and
      // after that only gaps beyond the drift threshold are filled or cut.
      in.atStart = false;
    } else if (d.compensate) {
      if (verbosity > 2)
        TaskLog(TaskLogLevel::Verbose, Printf("compensating audio timestamp drift:%f compensation:%d in:%d",
                                              expected - static_cast<double>(next), d.compensation, orate));
      swr_set_compensation(swr, d.compensation, orate);
    }
  }
  if (skipInput >= frame->nb_samples) return;  // the whole block lies before the start
  if (skipInput > 0 && audioSync != 0) in.atStart = false;

  // Convert what remains of the block into the encoder's format and queue it.
  const int inSamples = frame->nb_samples - static_cast<int>(skipInput);
  const int bytesPerSample = av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame->format));
  const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format));
  const int planes = planar ? frame->ch_layout.nb_channels : 1;
  std::vector<const uint8_t*> inData(static_cast<std::size_t>(std::max(planes, 1)));  // one per plane, any count
  // Planar formats skip per plane; packed ones skip across all channels: 10 samples of packed
  // stereo s16 is 40 bytes.
  const int offset = static_cast<int>(skipInput) * bytesPerSample * (planar ? 1 : frame->ch_layout.nb_channels);
  for (int p = 0; p < planes; ++p) inData[p] = frame->extended_data[p] + offset;
  // The output room includes samples still held in the resampler.
  const int capacity = swr_get_out_samples(swr, inSamples);
  if (capacity < 0) throw FFmpegException("Buffer sizes too large in do_audio_out");
  uint8_t** converted = Reserve(audio.converted, capacity, enc->ch_layout.nb_channels, enc->sample_fmt);
  const int produced = swr_convert(swr, converted, capacity, inData.data(), inSamples);
  // Without exitOnError a failed conversion loses this block only; the stream goes on.
  if (produced < 0) {
    if (run.exitOnError) throw FFmpegException("av_audio_convert() failed");
    TaskLog(TaskLogLevel::Error, "av_audio_convert() failed");
    return;
  }
  // The resampler may hold all of a small block back and produce nothing yet.
  if (produced > 0 && av_audio_fifo_write(audio.fifo.get(), reinterpret_cast<void**>(converted), produced) < produced)
    throw FFmpegException("av_fifo_realloc2() failed");
  EncodeReadyFrames(run.to, out);
}

void DrainAudio(const PacketTarget& to, OutputStream& out) {
  AudioState& audio = out.audio;
  AVCodecContext* enc = out.encoder.get();
  // Null input empties the resampler until it returns nothing more.
  if (audio.resampler) {
    for (;;) {
      uint8_t** converted = Reserve(audio.converted, 4096, enc->ch_layout.nb_channels, enc->sample_fmt);
      const int produced = swr_convert(audio.resampler.get(), converted, 4096, nullptr, 0);
      if (produced <= 0) break;
      av_audio_fifo_write(audio.fifo.get(), reinterpret_cast<void**>(converted), produced);
    }
  }
  EncodeReadyFrames(to, out);
  const int left = av_audio_fifo_size(audio.fifo.get());
  if (left > 0 && out.frameNumber < out.maxFrames) {
    // A short last frame is sent as is when the codec allows it; otherwise it is padded to
    // frame_size.
    const bool shortLast = (enc->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) ||
                           enc->frame_size <= 1;
    EncodeFromFifo(to, out, left, shortLast ? 0 : enc->frame_size);
  }
  // The null frame asks the encoder to flush; if it refuses, nothing more is written.
  if (avcodec_send_frame(enc, nullptr) < 0) return;
  to.WriteEncoded(out);
}

}  // namespace quadrel
