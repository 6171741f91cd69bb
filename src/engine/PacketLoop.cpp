#include "engine/PacketLoop.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/AudioOutput.h"
#include "engine/FFmpegException.h"
#include "engine/StreamCopy.h"
#include "engine/SubtitleOutput.h"
#include "engine/TaskLog.h"
#include "engine/VideoOutput.h"
#include "engine/support/FFUtils.h"

namespace quadrel {
namespace {

// Read errors a task reads on past before it takes the input as ended.
constexpr int kMaxReadErrors = 1000;

// The input of the output stream that lags most (or, with "isync", of the smallest
// input time); -1 when none can be read or a frame limit was reached.
int ChooseInput(const TaskState& state) {
  for (const auto& out : state.outputStreams)
    if (out->frameNumber >= out->maxFrames) return -1;
  int best = -1;
  int64_t bestValue = 0;
  for (const auto& out : state.outputStreams) {
    const InputStream& in = state.inputStreams[out->source];
    const InputFile& file = state.inputs[in.fileIndex];
    if (in.pastRecordingTime || file.noPacket || file.ended) continue;
    const int64_t value = state.settings.task.inputSync ? in.pts : out->endTime;
    if (best < 0 || value < bestValue) {
      best = in.fileIndex;
      bestValue = value;
    }
  }
  return best;
}

// Applies the input's offset and scale, and follows time-stamp discontinuities.
void Retime(TaskState& state, InputFile& input, InputStream& in, AVPacket* packet) {
  const AVRational base = in.stream->time_base;
  const int64_t offset = av_rescale_q(input.tsOffset, AV_TIME_BASE_Q, base);
  if (packet->dts != AV_NOPTS_VALUE) packet->dts += offset;
  if (packet->pts != AV_NOPTS_VALUE) packet->pts += offset;
  const double scale = in.streamIndex < kMaxStreams ? input.tsScale[in.streamIndex] : 1.0;
  if (scale != 1.0) {
    if (packet->dts != AV_NOPTS_VALUE) packet->dts = static_cast<int64_t>(packet->dts * scale);
    if (packet->pts != AV_NOPTS_VALUE) packet->pts = static_cast<int64_t>(packet->pts * scale);
  }
  if (!(input.context->iformat->flags & AVFMT_TS_DISCONT) || packet->dts == AV_NOPTS_VALUE ||
      in.nextPts == kTimeNotSet || state.settings.task.copyTimestamps)
    return;
  const int64_t dtsUs = av_rescale_q(packet->dts, base, AV_TIME_BASE_Q);
  const int64_t delta = dtsUs - in.nextPts;
  if (std::llabs(delta) > static_cast<int64_t>(state.settings.task.dtsDeltaThreshold * AV_TIME_BASE) ||
      dtsUs + 1 < in.pts) {
    input.tsOffset -= delta;
    const int64_t shift = av_rescale_q(delta, AV_TIME_BASE_Q, base);
    packet->dts -= shift;
    if (packet->pts != AV_NOPTS_VALUE) packet->pts -= shift;
    if (state.settings.task.verbosity >= 3)
      TaskLog(TaskLogLevel::Verbose, Printf("timestamp discontinuity %d, new offset= %d", static_cast<int>(delta),
                                            static_cast<int>(input.tsOffset)));
  }
}

bool WantedAfterStart(const TaskState& state, const InputStream& in) {
  return state.runStartTime == 0 || in.pts >= state.runStartTime;
}

int64_t FrameDurationUs(const InputStream& in, const AVFrame& frame) {
  if (frame.pkt_duration > 0) return av_rescale_q(frame.pkt_duration, in.stream->time_base, AV_TIME_BASE_Q);
  AVRational rate = in.stream->avg_frame_rate.num > 0 ? in.stream->avg_frame_rate : in.stream->r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) return 0;
  return av_rescale_q(1, av_inv_q(rate), AV_TIME_BASE_Q) * (1 + frame.repeat_pict / 2);
}

// Where an output stream's packets go in this run.
PacketTarget TargetOf(TaskState& state, RunStages& stages, const OutputStream& out) {
  return PacketTarget{stages.writer, *state.outputs[out.fileIndex], state.figures};
}

VideoOutputRun VideoRunOf(TaskState& state, RunStages& stages, const OutputStream& out) {
  return VideoOutputRun{TargetOf(state, stages, out),
                        stages.control,
                        stages.preview,
                        stages.previewSink,
                        stages.hook.PictureCount(),
                        state.runStartTime,
                        state.recordingTime,
                        state.settings.task.videoSync,
                        state.settings.task.verbosity};
}

void DispatchPicture(TaskState& state, RunStages& stages, InputStream& in, AVFrame* decoded) {
  const int index = static_cast<int>(&in - state.inputStreams.data());
  bool deinterlace = false;
  for (const auto& out : state.outputStreams)
    if (out->source == index && out->encodingNeeded && out->type == AVMEDIA_TYPE_VIDEO && out->deinterlace)
      deinterlace = true;
  bool disconnect = false;
  AVFrame* picture = stages.hook.Process(decoded, decoded->pts, deinterlace,
                                         state.hookConnected ? &stages.frameHook : nullptr,
                                         state.settings.videoHooks, disconnect);
  if (disconnect) {
    state.hookConnected = false;
    state.settings.videoHooks.clear();
  }
  if (!WantedAfterStart(state, in)) return;
  for (auto& out : state.outputStreams)
    if (out->source == index && out->encodingNeeded && out->type == AVMEDIA_TYPE_VIDEO)
      OutputVideoFrame(VideoRunOf(state, stages, *out), *out, in, picture);
}

void DispatchSound(TaskState& state, RunStages& stages, InputStream& in, AVFrame* frame) {
  if (!WantedAfterStart(state, in)) return;
  const int index = static_cast<int>(&in - state.inputStreams.data());
  for (auto& out : state.outputStreams)
    if (out->source == index && out->encodingNeeded && out->type == AVMEDIA_TYPE_AUDIO)
      OutputAudioFrame(AudioOutputRun{TargetOf(state, stages, *out), state.runStartTime, state.settings.task.verbosity,
                                      state.settings.task.exitOnError},
                       *out, in, frame);
}

// Whether a packet lies past the recording time. A decoded stream goes by decode
// times, which only grow: a picture shown after the limit may still be needed to
// decode the ones shown before it, and its own picture is dropped once decoded.
bool PacketPastRecordingTime(const TaskState& state, const InputStream& in, const AVPacket& packet) {
  if (state.recordingTime == kRecordingTimeUnlimited) return false;
  const int64_t order = in.decodingNeeded && packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
  return order != AV_NOPTS_VALUE &&
         av_compare_ts(order, in.stream->time_base, state.runStartTime + state.recordingTime, AV_TIME_BASE_Q) >= 0;
}

bool FramePastRecordingTime(const TaskState& state, int64_t ptsUs) {
  return state.recordingTime != kRecordingTimeUnlimited && ptsUs >= state.runStartTime + state.recordingTime;
}

// A seek lands on the key picture before the place asked for: pictures that lie
// mostly before that place are decoded only to reach it, not shown (the first one
// shown then starts on time, and the picture stays in step with the sound).
bool PictureBeforeSeekStart(const TaskState& state, const InputStream& in, const AVFrame& picture) {
  const int64_t start = state.inputs[in.fileIndex].seekStart;
  return start != kTimeNotSet && in.pts + FrameDurationUs(in, picture) / 2 <= start;
}

// Decodes a packet (null: flushes) of a video or audio stream. False on a decoding error.
bool DecodeFrames(TaskState& state, RunStages& stages, InputStream& in, const AVPacket* packet) {
  AVCodecContext* dec = in.decoder.get();
  bool ok = true;
  const int sent = avcodec_send_packet(dec, packet);
  if (sent < 0 && sent != AVERROR_EOF && sent != AVERROR(EAGAIN)) ok = false;
  AVFrame* frame = stages.decoded.get();
  int frames = 0;
  for (;;) {
    const int result = avcodec_receive_frame(dec, frame);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
    if (result < 0) {
      ok = false;
      break;
    }
    stages.control.PauseCheck();
    in.decodedOnce = true;
    const int64_t ts = frame->best_effort_timestamp;
    const int64_t pts = ts == AV_NOPTS_VALUE ? in.nextPts : av_rescale_q(ts, in.stream->time_base, AV_TIME_BASE_Q);
    in.pts = pts == kTimeNotSet ? in.pts : pts;
    frame->pts = in.pts;
    if (FramePastRecordingTime(state, in.pts) ||
        (dec->codec_type == AVMEDIA_TYPE_VIDEO && PictureBeforeSeekStart(state, in, *frame))) {
      av_frame_unref(frame);
      continue;
    }
    // A picture or sound the decoder could only conceal: its packet was damaged.
    if (frame->decode_error_flags || (frame->flags & AV_FRAME_FLAG_CORRUPT)) ++state.figures.damagedPackets;
    {
      const FrameUnref done(frame);
      if (dec->codec_type == AVMEDIA_TYPE_VIDEO) {
        in.quality = static_cast<float>(frame->quality);
        in.nextPts = in.pts + FrameDurationUs(in, *frame);
        // (frame-threaded decoders hand out pictures of earlier packets; not a sign of packed frames)
        if (++frames > 1 && packet && dec->active_thread_type != FF_THREAD_FRAME && state.settings.task.verbosity > 0 &&
            (in.multipleFramesLogged++ == 0 || state.settings.task.verbosity > 1))
          TaskLog(TaskLogLevel::Error, Printf("Multiple frames in a packet from stream %d", in.streamIndex));
        DispatchPicture(state, stages, in, frame);
      } else {
        if (frame->sample_rate > 0)
          in.nextPts = in.pts + static_cast<int64_t>(frame->nb_samples) * AV_TIME_BASE / frame->sample_rate;
        DispatchSound(state, stages, in, frame);
      }
    }
    if (stages.control.StopRequested() && packet) break;
  }
  return ok;
}

bool DecodeSubtitle(TaskState& state, RunStages& stages, InputStream& in, const AVPacket* packet) {
  PacketPtr empty;
  if (!packet) {
    empty = MakePacket();
    packet = empty.get();
  }
  AVSubtitle subtitle{};
  int got = 0;
  if (avcodec_decode_subtitle2(in.decoder.get(), &subtitle, &got, const_cast<AVPacket*>(packet)) < 0) return false;
  if (!got) return true;
  const int64_t pts = packet->pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE
                                                     : av_rescale_q(packet->pts, in.stream->time_base, AV_TIME_BASE_Q);
  const SubtitleClear done(&subtitle);
  const int index = static_cast<int>(&in - state.inputStreams.data());
  for (auto& out : state.outputStreams)
    if (out->source == index && out->encodingNeeded && out->type == AVMEDIA_TYPE_SUBTITLE)
      OutputSubtitle(TargetOf(state, stages, *out), *out, subtitle, pts, state.runStartTime,
                     state.settings.task.exitOnError);
  return true;
}

// Packet processing for one input stream; null packet flushes. False on a decoding error.
bool ProcessPacket(TaskState& state, RunStages& stages, InputStream& in, AVPacket* packet) {
  if (in.nextPts == kTimeNotSet) in.nextPts = in.pts;
  if (packet && packet->dts != AV_NOPTS_VALUE)
    in.nextPts = in.pts = av_rescale_q(packet->dts, in.stream->time_base, AV_TIME_BASE_Q);
  if (packet && state.settings.task.nativeRate) {
    // Reading at the native rate: wait until the wall clock reaches the packet, in
    // short steps, so a stop ends the wait (a time offset can put it far ahead).
    for (;;) {
      const int64_t elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - in.wallStart).count();
      if (in.pts <= elapsed + 1000 || stages.control.StopRequested()) break;
      std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(in.pts - elapsed, 20000)));
    }
    if (stages.control.StopRequested()) return true;  // stopped while waiting: the packet is not wanted
  }
  const AVMediaType type = in.stream->codecpar->codec_type;
  if (in.decodingNeeded) {
    if (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) return DecodeFrames(state, stages, in, packet);
    if (type == AVMEDIA_TYPE_SUBTITLE) return DecodeSubtitle(state, stages, in, packet);
    return false;
  }
  if (!packet) return true;
  // stream copy
  const AVCodecParameters* par = in.stream->codecpar;
  if (type == AVMEDIA_TYPE_AUDIO && par->sample_rate > 0 && par->frame_size > 0)
    in.nextPts += static_cast<int64_t>(par->frame_size) * AV_TIME_BASE / par->sample_rate;
  else if (packet->duration > 0)
    in.nextPts += av_rescale_q(packet->duration, in.stream->time_base, AV_TIME_BASE_Q);
  if (!WantedAfterStart(state, in)) return true;
  const int index = static_cast<int>(&in - state.inputStreams.data());
  for (auto& out : state.outputStreams)
    if (out->source == index && out->streamCopy)
      CopyPacket(TargetOf(state, stages, *out), *out, in, *packet, state.runStartTime,
                 state.settings.task.copyInitialNonKeyframes);
  return true;
}

void FlushInputs(TaskState& state, RunStages& stages) {
  for (int i = 0; i < static_cast<int>(state.inputStreams.size()); ++i) {
    InputStream& in = state.inputStreams[i];
    if (!in.decodingNeeded || in.flushed) continue;
    in.flushed = true;
    ProcessPacket(state, stages, in, nullptr);
    for (auto& out : state.outputStreams) {
      if (out->source != i || !out->encodingNeeded) continue;
      if (out->type == AVMEDIA_TYPE_VIDEO) DrainVideo(VideoRunOf(state, stages, *out), *out, in);
      if (out->type == AVMEDIA_TYPE_AUDIO) DrainAudio(TargetOf(state, stages, *out), *out);
    }
  }
}

void LogPacket(const AVPacket& packet, const AVStream* stream, bool payload) {
  av_pkt_dump_log2(nullptr, AV_LOG_DEBUG, &packet, payload ? 1 : 0, stream);
}

}  // namespace

void RunPacketLoop(TaskState& state, RunStages& stages) {
  const TaskWideSettings& settings = state.settings.task;
  stages.progress.Start();
  for (InputFile& input : state.inputs) input.noPacket = false;
  PacketPtr packet = MakePacket();
  int readErrors = 0;  // read errors read on past (a damaged stretch of a source)
  while (!stages.control.StopRequested()) {
    stages.control.PauseCheck();
    if (stages.control.StopRequested()) break;
    const int fileIndex = ChooseInput(state);
    if (fileIndex < 0) {
      bool waiting = false;
      for (InputFile& input : state.inputs) waiting |= input.noPacket;
      if (!waiting) break;
      for (InputFile& input : state.inputs) input.noPacket = false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (state.limitFileSize > 0 && !state.outputs.empty() && state.outputs[0]->context->pb &&
        avio_tell(state.outputs[0]->context->pb) > state.limitFileSize)
      break;
    InputFile& input = state.inputs[fileIndex];
    AVIOContext* io = input.context->pb;
    const int64_t readFrom = io ? avio_tell(io) : -1;
    const int read = av_read_frame(input.context.get(), packet.get());
    if (read == AVERROR(EAGAIN)) {
      input.noPacket = true;
      continue;
    }
    // A stretch the demuxer could not read: read on past it while the file goes
    // on and the reading moves forward; the skipped data counts as damage.
    if (read < 0 && read != AVERROR_EOF && read != AVERROR_EXIT && io && !avio_feof(io) &&
        avio_tell(io) > readFrom && readErrors < kMaxReadErrors) {
      ++readErrors;
      ++state.figures.damagedPackets;
      continue;
    }
    if (read < 0) {
      input.ended = true;
      if (settings.shortest) break;
      continue;
    }
    for (InputFile& other : state.inputs) other.noPacket = false;
    if (packet->stream_index >= input.streamCount) {
      av_packet_unref(packet.get());
      continue;
    }
    InputStream& in = state.inputStreams[input.firstEntry + packet->stream_index];
    if (settings.dumpPackets) LogPacket(*packet, in.stream, settings.dumpPayload);
    if (in.discard) {
      av_packet_unref(packet.get());
      continue;
    }
    Retime(state, input, in, packet.get());
    if (PacketPastRecordingTime(state, in, *packet)) {
      in.pastRecordingTime = true;
      av_packet_unref(packet.get());
      continue;
    }
    bool processed;
    {
      const PacketUnref done(packet.get());
      processed = ProcessPacket(state, stages, in, packet.get());
    }
    if (!processed) {
      // A seek lands inside a frame: the stream's first packets may not decode.
      if (in.decodedOnce || input.seekStart == kTimeNotSet) ++state.figures.damagedPackets;
      const std::string message = Printf("Error while decoding stream #%d.%d (%s)", in.fileIndex, in.streamIndex,
                                         MediaTypeName(in.stream->codecpar->codec_type).c_str());
      if (settings.exitOnError) throw FFmpegException(message);
      if (settings.verbosity >= 0) TaskLog(TaskLogLevel::Verbose, message);
    }
    stages.progress.ReportWhenDue(ProgressSourcesOf(state), fileIndex);
  }
  FlushInputs(state, stages);
  WriteTrailers(state);
}

void WriteTrailers(TaskState& state) {
  std::string failure;
  for (auto& output : state.outputs) {
    if (!output->headerWritten || output->trailerWritten) continue;
    output->trailerWritten = true;
    // The trailer flushes what the file still lacks: a failure here is a failed run.
    if (const int result = av_write_trailer(output->context.get()); result < 0 && failure.empty())
      failure = ErrorText(output->fileName, result);
  }
  if (!failure.empty()) throw FFmpegException(failure);
}

}  // namespace quadrel
