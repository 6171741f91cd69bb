// Opening the file and the reading loop: packets go into the queue of their stream
// until the queues are full enough; the end of the input travels as empty packets.
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/support/CodecLock.h"
#include "engine/support/FFUtils.h"
#include "engine/support/UnicodeProtocol.h"
#include "player/Pipeline.h"
#include "player/PipelineStages.h"
#include "player/ReadErrors.h"
#include "player/StreamChoice.h"

extern "C" {
#include <libavutil/time.h>
}

namespace quadrel {
namespace {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Set on the opened input, so blocking probing and reads give up once abortRequest is set; a
// nonzero answer interrupts them.
int InterruptCallback(void* opaque) {
  return static_cast<PlaybackState*>(opaque)->abortRequest.load() ? 1 : 0;
}

// Device inputs by their demuxer names. The answer goes to isCaptureDevice.
bool IsCaptureFormat(const char* name) {
  return std::strcmp(name, "video4linux2,v4l2") == 0 || std::strcmp(name, "x11grab") == 0 ||
         std::strcmp(name, "alsa") == 0 || std::strcmp(name, "pulse") == 0;
}

// Opens the input and its streams; false with the host's last error text set.
bool OpenInput(PlaybackState& state, InputFormatPtr& input) {
  AVDictionary* options = nullptr;
  // A frame size is passed only when both dimensions are given. E.g. 640 and 480 become the
  // "video_size" option "640x480".
  if (state.settings.frameWidth > 0 && state.settings.frameHeight > 0) {
    const std::string size =
        std::to_string(state.settings.frameWidth) + "x" + std::to_string(state.settings.frameHeight);
    av_dict_set(&options, "video_size", size.c_str(), 0);
  }
  const int opened = OpenInputFormat(input, state.fileName, nullptr, &options);
  // Freed whether the open succeeded or not.
  av_dict_free(&options);
  if (opened < 0) {
    // An open abandoned by its owner has nothing to say.
    if (!state.abortRequest) state.host.SetLastErrorText(ErrorText(state.fileName, opened));
    return false;
  }
  AVFormatContext* raw = input.get();
  raw->interrupt_callback.callback = &InterruptCallback;
  raw->interrupt_callback.opaque = &state;
  int found;
  {
    // avformat_find_stream_info opens decoders internally, so it runs under CodecLock().
    std::lock_guard codecGuard(CodecLock());
    found = avformat_find_stream_info(raw, nullptr);
  }
  if (found < 0) {
    state.host.SetLastErrorText(state.fileName + ": could not find codec parameters");
    return false;
  }
  // Probing may have read to the end of a short input; left set, the flag would make the read loop
  // treat the input as already ended.
  if (raw->pb) raw->pb->eof_reached = 0;
  const char* formatName = raw->iformat ? raw->iformat->name : "";
  state.isImageSequence = std::strcmp(formatName, "image2") == 0;
  state.isCaptureDevice = IsCaptureFormat(formatName);
  // A missing start time becomes 0 and a missing duration -1.
  state.fileStartTime = raw->start_time != AV_NOPTS_VALUE ? raw->start_time : 0;
  state.fileDuration = raw->duration != AV_NOPTS_VALUE ? raw->duration : -1;
  // Other stages use this raw pointer, while input keeps ownership until RunReadThread ends.
  state.container = raw;

  // Discarded streams give no packets, and only the three chosen indexes are queued by the read
  // loop.
  for (unsigned i = 0; i < raw->nb_streams; ++i) raw->streams[i]->discard = AVDISCARD_ALL;
  const bool video = !state.settings.disableVideo;
  const int audioChoice = state.settings.disableAudio ? -1 : ChooseStream(*raw, AVMEDIA_TYPE_AUDIO);
  const int videoChoice = video ? ChooseStream(*raw, AVMEDIA_TYPE_VIDEO) : -1;
  const int subtitleChoice = video ? ChooseStream(*raw, AVMEDIA_TYPE_SUBTITLE) : -1;
  // The sound is held before any stream opens, so the audio device stays silent until the first
  // picture is queued. When no video stream opened, ReleaseSound below lifts the hold.
  if (videoChoice >= 0) HoldSound(state);
  if (audioChoice >= 0) OpenStream(state, audioChoice);
  if (videoChoice >= 0) OpenStream(state, videoChoice);
  if (state.videoIndex < 0) ReleaseSound(state);
  if (subtitleChoice >= 0) OpenStream(state, subtitleChoice);
  // A file with only subtitles, or whose audio and video streams both failed to open, counts as
  // failed.
  if (state.audioIndex < 0 && state.videoIndex < 0) {
    state.host.SetLastErrorText(state.fileName + ": could not open codecs, no stream to play.");
    return false;
  }
  return true;
}

// Reading pauses when all queued packets exceed 15 MiB, or when each open stream has enough: over
// 320 KiB of audio and more than five video and subtitle packets. A stream that is not open counts
// as having enough.
bool QueuesFullEnough(const PlaybackState& state) {
  const int64_t total = state.audioQueue.Bytes() + state.videoQueue.Bytes() + state.subtitleQueue.Bytes();
  if (total > kQueueLimitBytes) return true;
  const bool audioEnough = state.audioIndex < 0 || state.audioQueue.Bytes() > kAudioQueueEnough;
  const bool videoEnough = state.videoIndex < 0 || state.videoQueue.Count() > kPacketsEnough;
  const bool subtitleEnough = state.subtitleIndex < 0 || state.subtitleQueue.Count() > kPacketsEnough;
  return audioEnough && videoEnough && subtitleEnough;
}

void ReadLoop(PlaybackState& state, AVFormatContext* input) {
  PacketPtr packet(av_packet_alloc());
  if (!packet) return;
  ReadErrorTracker errors;
  while (!state.abortRequest) {
    const bool paused = state.paused;
    // av_read_pause and av_read_play are called only on a change. Their result is kept so
    // TogglePause can tell an input that cannot pause (ENOSYS).
    if (paused != state.lastPaused) {
      state.lastPaused = paused;
      state.readPauseResult = paused ? av_read_pause(input) : av_read_play(input);
    }
    // Seeks run before the full-queue check, so a seek is not held back by queues it is about to
    // flush. They also run after the input has ended.
    if (state.seekRequest) ExecuteSeek(state);
    if (QueuesFullEnough(state)) {
      SleepMs(10);
      continue;
    }
    // This branch repeats every 10 ms while the input stays ended, until a seek clears endOfFile
    // and eof_reached. inputDrained turns true only once all three queues hold no bytes.
    if (state.endOfFile || (input->pb && input->pb->eof_reached)) {
      if (state.videoIndex >= 0) {
        state.videoQueue.PutEndMarker(state.videoIndex);
        // Lets a waiting RequestSeek return even though no picture will follow.
        state.host.FrameReadyEvent().Set();
      }
      SleepMs(10);
      if (state.audioQueue.Bytes() == 0 && state.videoQueue.Bytes() == 0 && state.subtitleQueue.Bytes() == 0)
        state.inputDrained = true;
      continue;
    }
    state.reading = true;
    const int result = av_read_frame(input, packet.get());
    state.reading = false;
    // An abort that interrupted the read leaves the loop at once.
    if (state.abortRequest) break;
    if (result < 0) {
      // Without a byte reader the position is -1, so every failure there counts as one at the same
      // place.
      const ReadFailure failure = errors.Classify(result, input->pb && input->pb->eof_reached,
                                                  input->pb && input->pb->error < 0, input->pb ? avio_tell(input->pb) : -1);
      if (failure == ReadFailure::Wait) {
        SleepMs(10);
        continue;
      }
      // Every failure except Wait also releases a seek waiting for a picture.
      if (state.videoIndex >= 0) state.host.FrameReadyEvent().Set();
      // Only the first failure since the open or the last seek is reported, and image sequences
      // report none.
      if (!state.isImageSequence && !state.readErrorReported) {
        state.readErrorReported = true;
        if (result == AVERROR_EOF)
          state.host.ReportInfo("reach end of file: " + state.fileName);
        else
          state.host.ReportError("error #" + std::to_string(result) + " while reading file: " + state.fileName,
                                 false);
      }
      // The end (or a reader that cannot go on) ends the input; what was read plays to the end.
      if (failure == ReadFailure::End) state.endOfFile = true;
      // Retry and End both pause 100 ms; after End the next pass takes the end branch.
      SleepMs(100);
      continue;
    }
    // A packet clears the retry count but keeps the last position, so failures at that position
    // count from zero again.
    errors.Reset();
    // Packets of any other stream are only unreferenced.
    if (packet->stream_index == state.audioIndex)
      state.audioQueue.Put(*packet);
    else if (packet->stream_index == state.videoIndex)
      state.videoQueue.Put(*packet);
    else if (packet->stream_index == state.subtitleIndex)
      state.subtitleQueue.Put(*packet);
    av_packet_unref(packet.get());
  }
}

}  // namespace

// Monotonic seconds from microseconds, e.g. 2500000 µs is 2.5 s; only differences between readings
// carry meaning.
double NowSeconds() { return static_cast<double>(av_gettime_relative()) / 1000000.0; }

// Sets openResult so AwaitPipeline stops waiting, reads until abortRequest, then closes the
// streams and frees the input.
void RunReadThread(PlaybackState& state) {
  InputFormatPtr input;
  const bool opened = OpenInput(state, input);
  if (opened) {
    state.openResult = 1;
    // ReadLoop returns on an abort or when no packet could be allocated. The wait after it means
    // the streams are closed only once the closer asks.
    ReadLoop(state, input.get());
    while (!state.abortRequest) SleepMs(10);
  } else {
    state.openResult = -1;
  }
  // Video first: its thread reads the audio clock until it ends.
  if (state.videoIndex >= 0) CloseStream(state, state.videoIndex);
  if (state.subtitleIndex >= 0) CloseStream(state, state.subtitleIndex);
  if (state.audioIndex >= 0) CloseStream(state, state.audioIndex);
  // Cleared before the free, so the pointer never refers to a freed context.
  state.container = nullptr;
  input.reset();
  // A failed open has no event loop to end yet: its opener is still waiting for it.
  if (!opened) state.openResult = -2;
}

}  // namespace quadrel
