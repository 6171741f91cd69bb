#pragma once
// A container context built in memory, for description and repair cases that no
// fixture file carries. The test owns it; the probe only borrows it (AttachContext).
#include <memory>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace quadrel::test {

struct FormatContextFree {
  void operator()(AVFormatContext* context) const { avformat_free_context(context); }
};
using SyntheticContext = std::unique_ptr<AVFormatContext, FormatContextFree>;

// An empty context whose file name is `url` (may name a real file for its size).
inline SyntheticContext MakeContext(const std::string& url = "synthetic") {
  SyntheticContext context(avformat_alloc_context());
  context->url = av_strdup(url.c_str());
  context->duration = AV_NOPTS_VALUE;
  context->start_time = AV_NOPTS_VALUE;
  return context;
}

inline AVStream* AddStream(AVFormatContext* context, AVMediaType type, AVCodecID codec, AVRational timeBase) {
  AVStream* stream = avformat_new_stream(context, nullptr);
  stream->codecpar->codec_type = type;
  stream->codecpar->codec_id = codec;
  stream->time_base = timeBase;
  stream->start_time = AV_NOPTS_VALUE;
  stream->duration = AV_NOPTS_VALUE;
  return stream;
}

}  // namespace quadrel::test
