#include "batch/OutputVerification.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>

#include "batch/ReasonInPlainWords.h"
#include "engine/support/AVHandles.h"
#include "engine/support/CodecLock.h"
#include "engine/support/UnicodeProtocol.h"

namespace quadrel {
namespace {

constexpr int64_t kSecond = 1000000;

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

JobVerdict Failure(std::string reason, double seconds = -1) {
  JobVerdict v;
  v.Outcome = JobOutcome::Failed;
  v.Reason = std::move(reason);
  v.OutputSeconds = seconds;
  return v;
}

// A decoder for one stream of the output, opened and closed under the codec lock.
struct StreamDecoder {
  int index = -1;
  CodecContextPtr codec;
  int64_t endUs = -1;       // where the stream ends (start + length), microseconds
  int64_t lastFrameUs = -1; // time of the latest frame decoded
  int frames = 0;           // frames decoded in the stream's last second
  int errors = 0;
  bool synced = false;      // a frame came out since the seek

  ~StreamDecoder() {
    if (!codec) return;
    std::lock_guard lock(CodecLock());
    codec.reset();
  }
};

bool OpenDecoder(AVFormatContext* context, int index, StreamDecoder& decoder) {
  const AVStream* stream = context->streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return false;
  CodecContextPtr c(avcodec_alloc_context3(codec));
  if (!c || avcodec_parameters_to_context(c.get(), stream->codecpar) < 0) return false;
  // Only whether the stream decodes matters, not how the pictures look: every
  // core helps, and the loop filter is left out.
  c->thread_count = 0;
  c->skip_loop_filter = AVDISCARD_ALL;
  {
    std::lock_guard lock(CodecLock());
    if (avcodec_open2(c.get(), codec, nullptr) < 0) return false;
  }
  decoder.index = index;
  decoder.codec = std::move(c);
  return true;
}

int64_t ToMicroseconds(int64_t value, AVRational timeBase) {
  return value == AV_NOPTS_VALUE ? -1 : av_rescale_q(value, timeBase, AV_TIME_BASE_Q);
}

// Sends one packet (null: the end) and counts the frames that lie in the last second.
void Decode(AVFormatContext* context, StreamDecoder& d, const AVPacket* packet, AVFrame* frame) {
  // On the way from the key picture the seek reached to the last second (with
  // long groups of pictures that way is most of the file) only key pictures are
  // decoded; the pictures of the last second are all decoded, those whose
  // references were skipped with the decoder's concealment. What is checked is
  // that the end of the file reads and decodes, not how it looks.
  if (packet && d.endUs >= 0) {
    const AVRational timeBase = context->streams[d.index]->time_base;
    const int64_t at = ToMicroseconds(packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts, timeBase);
    d.codec->skip_frame = at >= 0 && at < d.endUs - kSecond - kSecond / 4 ? AVDISCARD_NONKEY : AVDISCARD_DEFAULT;
  }
  // Right after the seek a decoder may be handed the tail of a frame (sound
  // frames cut across container packets); errors count once it has found its
  // way in, which the first frame shows.
  const int sent = avcodec_send_packet(d.codec.get(), packet);
  if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF && d.synced) ++d.errors;
  const AVRational timeBase = context->streams[d.index]->time_base;
  for (;;) {
    const int got = avcodec_receive_frame(d.codec.get(), frame);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) break;
    if (got < 0) {
      if (d.synced) ++d.errors;
      break;
    }
    d.synced = true;
    const int64_t us = ToMicroseconds(frame->best_effort_timestamp, timeBase);
    if (us >= 0) d.lastFrameUs = std::max(d.lastFrameUs, us);
    if (us < 0 || d.endUs < 0 || us >= d.endUs - kSecond) ++d.frames;
    av_frame_unref(frame);
  }
}

// Decodes from a little before the last second to the end of the file.
void DecodeLastSecond(AVFormatContext* context, int64_t fileEndUs, std::vector<StreamDecoder*>& decoders) {
  const int64_t target = std::max<int64_t>(0, fileEndUs - kSecond - kSecond / 2);
  if (target > 0) {
    const int64_t at = target + (context->start_time != AV_NOPTS_VALUE ? context->start_time : 0);
    if (av_seek_frame(context, -1, at, AVSEEK_FLAG_BACKWARD) < 0) av_seek_frame(context, -1, 0, AVSEEK_FLAG_BACKWARD);
  }
  PacketPtr packet = MakePacket();
  FramePtr frame = MakeFrame();
  while (av_read_frame(context, packet.get()) >= 0) {
    for (StreamDecoder* d : decoders)
      if (packet->stream_index == d->index) Decode(context, *d, packet.get(), frame.get());
    av_packet_unref(packet.get());
  }
  for (StreamDecoder* d : decoders) Decode(context, *d, nullptr, frame.get());
}

// Where a stream ends, in microseconds from the file's start; -1 when unknown.
int64_t StreamEnd(const AVFormatContext* context, int index, int64_t fileDurationUs) {
  const AVStream* s = context->streams[index];
  const int64_t fileStart = context->start_time != AV_NOPTS_VALUE ? context->start_time : 0;
  if (s->duration != AV_NOPTS_VALUE && s->duration > 0) {
    const int64_t start = s->start_time != AV_NOPTS_VALUE ? ToMicroseconds(s->start_time, s->time_base) : fileStart;
    return start + ToMicroseconds(s->duration, s->time_base);
  }
  return fileDurationUs >= 0 ? fileStart + fileDurationUs : -1;
}

}  // namespace

int64_t LengthToleranceUs(int64_t expectedUs) { return std::max<int64_t>(kSecond / 2, expectedUs / 50); }

int64_t ExpectedOutputDuration(int64_t sourceDurationUs, int64_t trimStartUs, int64_t trimDurationUs) {
  if (sourceDurationUs <= 0) return trimDurationUs > 0 ? trimDurationUs : -1;
  const int64_t rest = std::max<int64_t>(0, sourceDurationUs - std::max<int64_t>(0, trimStartUs));
  return trimDurationUs > 0 ? std::min(rest, trimDurationUs) : rest;
}

JobVerdict VerifyOutput(const OutputExpectation& expected) {
  std::error_code ec;
  const std::filesystem::path path(expected.File);
  if (!std::filesystem::is_regular_file(path, ec)) return Failure("no output file was written");
  if (std::filesystem::file_size(path, ec) == 0 || ec) return Failure("the output file is empty");

  InputFormatPtr input;
  if (OpenInputFormat(input, expected.File) < 0 || !input) return Failure("the output file cannot be opened");
  AVFormatContext* context = input.get();
  {
    std::lock_guard lock(CodecLock());
    if (avformat_find_stream_info(context, nullptr) < 0) return Failure("the output file cannot be read");
  }
  const int video = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audio = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  const int64_t durationUs = context->duration != AV_NOPTS_VALUE && context->duration > 0 ? context->duration : -1;
  const double seconds = durationUs > 0 ? durationUs / 1e6 : -1;

  if (expected.NeedsVideo) {
    if (video < 0) return Failure("the output has no picture", seconds);
    const AVCodecParameters* p = context->streams[video]->codecpar;
    if (p->width <= 0 || p->height <= 0) return Failure("the output's picture has no size", seconds);
    if (expected.Width > 0 && expected.Height > 0 && (p->width != expected.Width || p->height != expected.Height))
      return Failure("the picture is " + std::to_string(p->width) + "x" + std::to_string(p->height) + " instead of " +
                         std::to_string(expected.Width) + "x" + std::to_string(expected.Height),
                     seconds);
  }
  if (expected.NeedsSound && audio < 0) return Failure("the output has no sound", seconds);

  std::vector<std::string> warnings;
  if (expected.SkippedSourcePackets > 0) warnings.push_back("damaged source packets skipped");
  if (!expected.SourceHasSound && expected.NeedsVideo) warnings.push_back("source without sound");
  if (expected.DurationUs > 0) {
    if (durationUs <= 0) return Failure("the output's length cannot be read");
    const int64_t off = durationUs - expected.DurationUs;
    if (durationUs < expected.DurationUs / 2)
      return Failure("the output holds " + Seconds(seconds) + " s of the expected " +
                         Seconds(expected.DurationUs / 1e6) + " s",
                     seconds);
    if (std::llabs(off) > LengthToleranceUs(expected.DurationUs))
      warnings.push_back("length off by " + Seconds(std::llabs(off) / 1e6) + " s");
  }

  // The end of the file must decode: a picture or sound in each stream's last second.
  StreamDecoder videoDecoder, audioDecoder;
  std::vector<StreamDecoder*> decoders;
  if (expected.NeedsVideo) {
    if (!OpenDecoder(context, video, videoDecoder)) return Failure("the output's picture cannot be decoded", seconds);
    videoDecoder.endUs = StreamEnd(context, video, durationUs);
    decoders.push_back(&videoDecoder);
  }
  if (audio >= 0 && (expected.NeedsSound || !expected.NeedsVideo)) {
    if (!OpenDecoder(context, audio, audioDecoder)) return Failure("the output's sound cannot be decoded", seconds);
    audioDecoder.endUs = StreamEnd(context, audio, durationUs);
    decoders.push_back(&audioDecoder);
  }
  if (decoders.empty()) return Failure("the output has neither picture nor sound", seconds);
  DecodeLastSecond(context, durationUs, decoders);
  for (const StreamDecoder* d : decoders) {
    const char* what = d == &videoDecoder ? "picture" : "sound";
    if (d->frames == 0) return Failure(std::string("the last second of the ") + what + " does not play", seconds);
    if (d->errors > 0) return Failure(std::string("the end of the ") + what + " is damaged", seconds);
  }

  JobVerdict verdict;
  verdict.Outcome = warnings.empty() ? JobOutcome::Done : JobOutcome::DoneWithWarnings;
  verdict.Warnings = std::move(warnings);
  verdict.OutputSeconds = seconds;
  return verdict;
}

namespace {
constexpr std::pair<JobOutcome, const char*> kOutcomeNames[] = {
    {JobOutcome::None, ""},
    {JobOutcome::Converting, "converting"},
    {JobOutcome::Done, "done"},
    {JobOutcome::DoneWithWarnings, "done with warnings"},
    {JobOutcome::Failed, "failed"},
    {JobOutcome::Stopped, "stopped"},
    {JobOutcome::Interrupted, "interrupted"},
};
}  // namespace

std::string OutcomeName(JobOutcome outcome) {
  for (const auto& [o, name] : kOutcomeNames)
    if (o == outcome) return name;
  return "";
}

JobOutcome OutcomeFromName(const std::string& name) {
  for (const auto& [o, n] : kOutcomeNames)
    if (name == n) return o;
  return JobOutcome::None;
}

std::string VerdictText(const JobVerdict& verdict) {
  std::string text = OutcomeName(verdict.Outcome);
  if (verdict.Outcome == JobOutcome::DoneWithWarnings) {
    text += ": ";
    for (std::size_t i = 0; i < verdict.Warnings.size(); ++i) text += (i ? "; " : "") + verdict.Warnings[i];
  } else if (!verdict.Reason.empty()) {
    text += ": " + ReasonInPlainWords(verdict.Reason);
  }
  return text;
}

}  // namespace quadrel
