/*
 * Builds the one-line summary of a stream: index, optional id and language, reduced time base, the
 * library's codec description, aspect ratios, video rates, start time and duration, followed by
 * its metadata block. RateText and SecondsText also format numbers for the container lines in
 * FileDescription.
 */
#include "probe/StreamDescription.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include "engine/support/FFUtils.h"
#include "probe/MetadataBlock.h"

namespace quadrel {
namespace {

// Lets unique_ptr free the temporary codec context on every return path of CodecDescription.
struct CodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

template <typename... Args>
std::string Format(const char* format, Args... args) {
  // Output longer than 127 characters is cut by snprintf.
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// The library's one-line description of the stream's codec, as for decoding.
std::string CodecDescription(const AVStream* stream, AVRational* decoderTimeBase) {
  // avcodec_string needs a codec context, so the stream's parameters are copied into a throwaway
  // one; on failure decoderTimeBase keeps the caller's {0,1}.
  std::unique_ptr<AVCodecContext, CodecContextFree> codec(avcodec_alloc_context3(nullptr));
  if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) return "Unknown";
  *decoderTimeBase = codec->time_base;
  char buffer[256];
  avcodec_string(buffer, sizeof buffer, codec.get(), 0);
  return buffer;
}

void AppendRate(std::string& line, AVRational rate, const char* tag) {
  // A zero numerator or denominator means an unknown rate and adds nothing; an unknown decoder
  // time base {0,1} inverts to {1,0}, so its tbc is dropped.
  if (rate.num != 0 && rate.den != 0) line += RateText(av_q2d(rate), tag);
}

}  // namespace

std::string RateText(double rate, const char* tag) {
  // 29.97 gives 2997 hundredths, not whole, so two decimals; 25 gives 2500, whole but not
  // thousands, so ", 25 fps"; 90000 gives 9000000, a multiple of 100000, so ", 90k tbn".
  const long long hundredths = std::llround(rate * 100);
  if (hundredths % 100 != 0) return Format(", %3.2f %s", rate, tag);
  if (hundredths % (100 * 1000) != 0) return Format(", %1.0f %s", rate, tag);
  return Format(", %1.0fk %s", rate / 1000, tag);
}

std::string SecondsText(int64_t microseconds) {
  // Negating in unsigned arithmetic keeps the most negative int64_t from overflowing; -500000
  // gives a magnitude of 500000.
  const uint64_t magnitude = microseconds < 0 ? 0 - static_cast<uint64_t>(microseconds) : microseconds;
  return Format("%s%" PRIu64 ".%.6" PRIu64, microseconds < 0 ? "-" : "", magnitude / 1000000, magnitude % 1000000);
}

void AppendStreamLines(std::vector<std::string>& lines, const AVFormatContext* context, unsigned index) {
  const AVStream* stream = context->streams[index];
  const AVCodecParameters* codecpar = stream->codecpar;

  std::string line = Format("Stream #%u", index);
  if (context->iformat && (context->iformat->flags & AVFMT_SHOW_IDS)) line += Format("[0x%x]", stream->id);
  if (const AVDictionaryEntry* language = av_dict_get(stream->metadata, "language", nullptr, 0))
    line += std::string("(") + language->value + ")";

  // gcd is 0 only when both parts are 0, and forcing 1 avoids dividing by zero; 2/50 prints as
  // 1/25.
  int gcd = static_cast<int>(av_gcd(stream->time_base.num, stream->time_base.den));
  if (gcd == 0) gcd = 1;
  line += Format(", %d/%d", stream->time_base.num / gcd, stream->time_base.den / gcd);

  AVRational decoderTimeBase{0, 1};
  line += ": " + CodecDescription(stream, &decoderTimeBase);

  const AVRational sar = stream->sample_aspect_ratio;
  // Printed only when the stream sets a ratio that differs from the codec's; for 720×576 at 16:15,
  // 11520:8640 reduces to DAR 4:3.
  if (sar.num != 0 && av_cmp_q(sar, codecpar->sample_aspect_ratio) != 0) {
    AVRational dar{0, 1};
    av_reduce(&dar.num, &dar.den, static_cast<int64_t>(codecpar->width) * sar.num,
              static_cast<int64_t>(codecpar->height) * sar.den, 1024 * 1024);
    line += Format(", PAR %d:%d DAR %d:%d", sar.num, sar.den, dar.num, dar.den);
  }

  if (codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
    AppendRate(line, stream->avg_frame_rate, "fps");
    AppendRate(line, stream->r_frame_rate, "tbr");
    AppendRate(line, av_inv_q(stream->time_base), "tbn");
    AppendRate(line, av_inv_q(decoderTimeBase), "tbc");
  }

  if (stream->start_time != AV_NOPTS_VALUE)
    line += ", StartTime: " + SecondsText(av_rescale_q(stream->start_time, stream->time_base, AV_TIME_BASE_Q));
  if (stream->duration == AV_NOPTS_VALUE)
    line += ", Duration: N/A";
  else
    line += ", Duration: " + TimeText(av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q));

  lines.push_back(std::move(line));
  AppendMetadataBlock(lines, stream->metadata, "  ");
}

}  // namespace quadrel
