#include "batch/BatchForecastJob.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "batch/NumberText.h"

namespace quadrel {

namespace {

// Pictures per second when neither the settings nor the source tell.
constexpr double kUsualFrameRate = 25;

// What a picture costs an encoder besides its pixels, in megapixels, where it is
// far from the usual (measured on mixed batches of 240p to 720p clips): H.264's
// look-ahead and analysis weigh on small pictures.
double UsualPictureCost(std::string_view encoder) { return encoder == "libx264" ? 0.2 : 0; }

}  // namespace

bool KeepsBitRate(const std::string& encoder) {
  static constexpr std::array<std::string_view, 9> kOwnRate{"dvvideo", "rawvideo", "huffyuv", "ljpeg", "zlib",
                                                            "ffv1",    "png",      "alac",    "flac"};
  const std::string_view e = encoder;
  if (e.starts_with("pcm_") || e.starts_with("adpcm_")) return false;
  return std::find(kOwnRate.begin(), kOwnRate.end(), e) == kOwnRate.end();
}

ForecastJob ForecastJobOf(int formatCode, const SourceFacts& facts, const TOutputOptions& output,
                          const OutputExpectation& expected) {
  ForecastJob job;
  job.FormatCode = formatCode;
  job.MediaUs = expected.DurationUs;
  job.Sound = expected.NeedsSound;
  bool ratesKnown = true;
  double bits = 0;
  if (expected.NeedsVideo) {
    const SourcePicture& source = facts.Picture;
    job.Pixels = std::max(int64_t{source.Width} * source.Height, int64_t{expected.Width} * expected.Height);
    const auto rate = output.FrameRate.empty() ? std::nullopt : ParseDecimal(output.FrameRate);
    job.FrameRate = rate && *rate > 0 ? *rate : source.FrameRate > 0 ? source.FrameRate : kUsualFrameRate;
    job.PictureCost = UsualPictureCost(output.VideoCodec);
    ratesKnown = output.VideoBitrate > 0 && KeepsBitRate(output.VideoCodec);
    bits += output.VideoBitrate;
  }
  if (expected.NeedsSound) {
    ratesKnown = ratesKnown && output.AudioBitrate > 0 && KeepsBitRate(output.AudioCodec);
    bits += output.AudioBitrate;
  }
  if (ratesKnown && bits > 0) job.BytesPerSecond = bits / 8;
  return job;
}

}  // namespace quadrel
