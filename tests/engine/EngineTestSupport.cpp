#include "EngineTestSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include "engine/TaskOptions.h"
#include "engine/support/MainThread.h"

namespace quadrel::test {

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MainThread().WaitAndProcessMessages(std::chrono::milliseconds(5));
  }
  ProcessPendingMessages();
  return true;
}

void TerminateRecorder::Attach(TCustomFFmpegEngine& engine,
                               std::function<void(TCustomFFmpegEngine&, const TTerminateInfo&)> extra) {
  engine.OnTerminate = [this, extra](TCustomFFmpegEngine& sender, const TTerminateInfo& info) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      events_.push_back(info);
      threads_.push_back(std::this_thread::get_id());
    }
    if (extra) extra(sender, info);
  };
}

std::vector<TTerminateInfo> TerminateRecorder::Events() const {
  std::lock_guard<std::mutex> guard(lock_);
  return events_;
}

std::vector<std::thread::id> TerminateRecorder::Threads() const {
  std::lock_guard<std::mutex> guard(lock_);
  return threads_;
}

bool TerminateRecorder::FinalSeen() const {
  std::lock_guard<std::mutex> guard(lock_);
  for (const auto& e : events_) {
    if (e.TaskIndex == -1) return true;
  }
  return false;
}

bool TerminateRecorder::WaitFinal(std::chrono::milliseconds timeout) const {
  return PumpUntil([this] { return FinalSeen(); }, timeout);
}

int32_t AddConversion(TCustomFFmpegEngine& engine, const std::string& input, const std::string& output,
                      const TOutputOptions& options) {
  const int32_t index = engine.AddTask(input);
  EXPECT_GE(index, 0) << input << ": " << engine.LastErrorText();
  if (index < 0) return -1;
  const bool opened = engine.SetOutputFile(index, output, options);
  EXPECT_TRUE(opened) << output << ": " << engine.LastErrorText();
  return opened ? index : -1;
}

int32_t AddConversion(TCustomFFmpegEngine& engine, const std::string& input, const std::string& output) {
  return AddConversion(engine, input, output, QuickAviOptions());
}

TOutputOptions QuickAviOptions(bool customHook) {
  TOutputOptions options;
  options.VideoCodec = "mpeg4";
  options.AudioCodec = "mp2";
  options.CustomHook = customHook;
  return options;
}

std::optional<MediaFacts> ReadMediaFacts(const std::string& path) {
  AVFormatContext* context = nullptr;
  if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
  struct Closer {
    AVFormatContext** context;
    ~Closer() { avformat_close_input(context); }
  } closer{&context};
  if (avformat_find_stream_info(context, nullptr) < 0) return std::nullopt;
  MediaFacts facts;
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    const AVCodecParameters* par = context->streams[i]->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
      if (facts.videoStreams++ == 0) {
        facts.width = par->width;
        facts.height = par->height;
        facts.videoCodec = avcodec_get_name(par->codec_id);
      }
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
      if (facts.audioStreams++ == 0) facts.audioCodec = avcodec_get_name(par->codec_id);
    }
  }
  AVPacket* packet = av_packet_alloc();
  double lastEnd = 0.0;
  int result = 0;
  while ((result = av_read_frame(context, packet)) >= 0) {
    const AVStream* stream = context->streams[packet->stream_index];
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) ++facts.videoPackets;
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++facts.audioPackets;
    if (packet->pts != AV_NOPTS_VALUE) {
      const double end = static_cast<double>(packet->pts + packet->duration) * av_q2d(stream->time_base);
      if (end > lastEnd) lastEnd = end;
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  if (result != AVERROR_EOF) return std::nullopt;
  facts.durationSeconds = context->duration > 0 ? static_cast<double>(context->duration) / AV_TIME_BASE : lastEnd;
  return facts;
}

}  // namespace quadrel::test
