// Opening and closing the decoders of the chosen streams and the sound device.
#include "engine/support/CodecLock.h"
#include "player/PipelineStages.h"

namespace quadrel {
namespace {

// Copies the stream's parameters into a new context and opens it with the decoder for the stream's
// codec id. Every failure reports the same message and returns null.
CodecContextPtr OpenDecoder(PlaybackState& state, AVStream& stream) {
  const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
  CodecContextPtr codec(avcodec_alloc_context3(decoder));
  // avcodec_alloc_context3 accepts a null codec, so the decoder check can follow the allocation.
  if (!decoder || !codec || avcodec_parameters_to_context(codec.get(), stream.codecpar) < 0) {
    state.host.ReportError("avcodec_open() failed.", false);
    return nullptr;
  }
  // Tells the decoder the time base in which the stream's packet timestamps are counted.
  codec->pkt_timebase = stream.time_base;
  codec->workaround_bugs = 1;
  codec->err_recognition = AV_EF_CAREFUL;
  codec->error_concealment = 3;
  codec->thread_count = 1;
  int opened;
  {
    // Opening and freeing of decoders both run under CodecLock (see FreeDecoder); the lock is held
    // only for the open call itself.
    std::lock_guard codecGuard(CodecLock());
    opened = avcodec_open2(codec.get(), decoder, nullptr);
  }
  if (opened < 0) {
    state.host.ReportError("avcodec_open() failed.", false);
    return nullptr;
  }
  return codec;
}

// Takes the caller's pointer by reference so that it ends up null, and frees the decoder under the
// same lock used for opening.
void FreeDecoder(CodecContextPtr& codec) {
  std::lock_guard codecGuard(CodecLock());
  codec.reset();
}

bool OpenAudioDevice(PlaybackState& state) {
  const int sourceChannels = state.audioCodec->ch_layout.nb_channels;
  // Mono and stereo keep their channel count; any other count, for example 6, opens the device
  // with 2 channels.
  state.audioChannels = (sourceChannels == 1 || sourceChannels == 2) ? sourceChannels : 2;
  state.audioRate = state.audioCodec->sample_rate;
  // A rate of 0 or less opens no device; OpenStream then discards the stream and frees the
  // decoder.
  if (state.audioRate <= 0) return false;
  PlaybackState* self = &state;
  // The callback holds a pointer to state, so state must outlive the device; CloseStream resets
  // the device before it frees the audio decoder and resampler.
  AudioPull pull = [self](uint8_t* stream, int len) { AudioCallback(*self, stream, len); };
  std::string error;
  state.audioDevice = OpenSdlAudio(state.audioRate, state.audioChannels, pull, error);
  if (!state.audioDevice) {
    // Without a sound device the stream still plays silently and keeps the clock.
    state.host.ReportError("SDL_OpenAudio() failed: " + error, false);
    state.audioDevice = OpenNullAudio(state.audioRate, state.audioChannels, pull);
  }
  // Read after either device has opened, so it is set for the silent device too.
  state.hardwareBufferSize = state.audioDevice->HardwareBufferSize();
  return true;
}

}  // namespace

bool OpenStream(PlaybackState& state, int streamIndex) {
  AVFormatContext* input = state.container;
  // A missing container, an index out of range or any kind but audio, video or subtitle fails
  // without touching state.
  if (!input || streamIndex < 0 || streamIndex >= static_cast<int>(input->nb_streams)) return false;
  AVStream* stream = input->streams[streamIndex];
  const AVMediaType kind = stream->codecpar->codec_type;
  if (kind != AVMEDIA_TYPE_AUDIO && kind != AVMEDIA_TYPE_VIDEO && kind != AVMEDIA_TYPE_SUBTITLE) return false;
  CodecContextPtr codec = OpenDecoder(state, *stream);
  if (!codec) return false;
  // Lets the stream's packets through again; CloseStream, and the failed audio path below, set it
  // back to AVDISCARD_ALL.
  stream->discard = AVDISCARD_DEFAULT;
  switch (kind) {
    case AVMEDIA_TYPE_VIDEO:
      state.videoIndex = streamIndex;
      state.videoStream = stream;
      state.videoCodec = std::move(codec);
      state.videoWidth = state.videoCodec->width;
      state.videoHeight = state.videoCodec->height;
      // The queue is initialised before the thread starts reading it. The thread holds state by
      // reference, and CloseStream joins it.
      state.videoQueue.Init();
      state.videoThread = std::thread([&state] { RunVideoThread(state); });
      break;
    case AVMEDIA_TYPE_AUDIO:
      state.audioCodec = std::move(codec);
      // The device opens before audioIndex and audioStream are set, so a failure frees only the
      // new decoder and leaves those fields as they were.
      if (!OpenAudioDevice(state)) {
        stream->discard = AVDISCARD_ALL;
        FreeDecoder(state.audioCodec);
        return false;
      }
      state.audioIndex = streamIndex;
      state.audioStream = stream;
      state.audioDuration =
          stream->duration != AV_NOPTS_VALUE ? av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q) : -1;
      state.audioBufferSize = 0;
      state.audioBufferIndex = 0;
      state.audioQueue.Init();
      // The device starts last, once the queue and buffer positions the callback reads are ready.
      state.audioDevice->Start();
      break;
    default:
      state.subtitleIndex = streamIndex;
      state.subtitleStream = stream;
      state.subtitleCodec = std::move(codec);
      state.textSubtitles = TextSubtitles::Create(*state.subtitleCodec, *state.container);
      state.subtitleQueue.Init();
      state.subtitleThread = std::thread([&state] { RunSubtitleThread(state); });
      break;
  }
  return true;
}

// Stops the stream's decoder. The index and stream stay for the rest of the close,
// so threads still running never see them change.
void CloseStream(PlaybackState& state, int streamIndex) {
  // The packet queue is aborted and picture waiters are woken before the join, so the thread
  // cannot stay blocked. The decoder is freed only after the thread is gone.
  if (streamIndex == state.videoIndex) {
    state.videoQueue.Abort();
    {
      std::lock_guard<std::mutex> guard(state.pictureLock);
      state.pictureQueueAborted = true;
      state.pictureChanged.notify_all();
    }
    if (state.videoThread.joinable()) state.videoThread.join();
    state.videoQueue.Flush();
    FreeDecoder(state.videoCodec);
  } else if (streamIndex == state.audioIndex) {
    state.audioQueue.Abort();
    // Resetting the device stops the callback, which uses the queue, resampler and decoder, before
    // any of them is flushed or freed.
    state.audioDevice.reset();
    state.audioQueue.Flush();
    state.resampler.reset();
    FreeDecoder(state.audioCodec);
  } else if (streamIndex == state.subtitleIndex) {
    state.subtitleQueue.Abort();
    {
      std::lock_guard<std::mutex> guard(state.subtitleLock);
      // The notify wakes a subtitle thread waiting for a free slot, and it then sees the aborted
      // queue and returns.
      state.subtitleStreamChanged = true;
      state.subtitleChanged.notify_all();
    }
    if (state.subtitleThread.joinable()) state.subtitleThread.join();
    state.subtitleQueue.Flush();
    FreeDecoder(state.subtitleCodec);
  } else {
    // An index that matches no open stream changes nothing, not even its discard flag.
    return;
  }
  // The bounds check keeps an index past nb_streams from reaching the stream array.
  if (state.container && streamIndex < static_cast<int>(state.container->nb_streams))
    state.container->streams[streamIndex]->discard = AVDISCARD_ALL;
}

}  // namespace quadrel
