#include "batch/OptionBuilder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>

#include "batch/LetterboxPad.h"
#include "batch/NumberText.h"
#include "engine/FFmpegException.h"
#include "engine/support/FFUtils.h"

namespace quadrel {

namespace {

constexpr std::string_view kAsSource = "as source";

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// "paraChannel" / "paraSampleRate": a positive integer that is not "as source".
std::optional<int> PositiveCount(const std::string& text) {
  if (text == kAsSource) return std::nullopt;
  const auto v = ParseInteger(text);
  if (!v || *v <= 0 || *v > INT32_MAX) return std::nullopt;
  return static_cast<int>(*v);
}

// "paraAudioBitRate": kbit/s as an integer or a decimal; bits per second rounded.
void ApplyAudioBitRate(const std::string& text, TOutputOptions& out) {
  if (text == kAsSource) return;
  const auto kbits = ParseDecimal(text);
  if (!kbits) return;
  const double bits = *kbits * 1000.0;
  if (bits > 0 && bits <= INT32_MAX) out.AudioBitrate = static_cast<int32_t>(std::nearbyint(bits));
}

// "paraVolume": on the engine's scale 256 is unchanged, so "256" sets nothing.
void ApplyVolume(const std::string& text, TOutputOptions& out) {
  if (text == "256") return;
  const auto v = ParseInteger(text);
  if (!v || *v < INT32_MIN || *v > INT32_MAX)
    throw FFmpegException("'" + text + "' is not a valid integer value");
  out.Volume = static_cast<int32_t>(*v);
}

void ApplyDiscTarget(const std::string& format, const SectionReader& settings, TOutputOptions& out) {
  struct Target {
    std::string_view name;
    int type;
    int norm;
    std::string_view wideSize;  // "paraVideoSize" that makes a DVD 16:9
  };
  static constexpr std::array<Target, 6> kTargets{{
      {"ntsc-dvd", 3, 2, "720x480"},
      {"pal-dvd", 3, 1, "720x576"},
      {"ntsc-vcd", 1, 2, ""},
      {"pal-vcd", 1, 1, ""},
      {"ntsc-svcd", 2, 2, ""},
      {"pal-svcd", 2, 1, ""},
  }};
  const std::string lower = Lower(format);
  for (const Target& t : kTargets) {
    if (lower != t.name) continue;
    out.TargetType = t.type;
    out.TargetNorm = t.norm;
    out.AspectRatio = "4:3";
    if (!t.wideSize.empty() && settings("paraVideoSize", "null") == t.wideSize) out.AspectRatio = "16:9";
    return;
  }
}

void BuildAudioOnly(const SectionReader& settings, TOutputOptions& out, TInputOptions& in) {
  out.AudioCodec = settings("paraAudioEncoder", "libfaac");
  if (auto ch = PositiveCount(settings("paraChannel", "2"))) out.AudioChannels = *ch;
  if (auto rate = PositiveCount(settings("paraSampleRate", "44100"))) out.AudioSampleRate = *rate;
  ApplyAudioBitRate(settings("paraAudioBitRate", "128"), out);
  ApplyVolume(settings("paraVolume", "3"), out);
  in.ExtOptions = "vn=1";
  out.DisableVideo = true;
  out.DisableSubtitle = true;
}

void ApplyVideoCodec(const std::string& encoder, const std::string& format, TOutputOptions& out) {
  static constexpr std::array<std::string_view, 21> kKnown{
      "mpeg4", "libxvid", "mpeg1video", "mpeg2video", "msmpeg4", "msmpeg4v1", "msmpeg4v2",
      "huffyuv", "dvvideo", "rawvideo", "h263p", "h263", "rv10", "rv20",
      "ljpeg", "mjpeg", "svq1", "zlib", "wmv1", "wmv2", "libx264"};
  if (std::find(kKnown.begin(), kKnown.end(), encoder) == kKnown.end()) return;  // container default
  out.VideoCodec = encoder;
  if (encoder == "mpeg2video") out.TargetType = 3;
  if (encoder == "libx264") {
    const std::string f = Lower(format);
    if (f == "psp") out.VideoPreset = "libx264-psp";
    else if (f == "ipod") out.VideoPreset = "libx264-ipod";
    else if (f == "ps3") out.VideoPreset = "libx264-ps3";
    else out.VideoPreset = "libx264-mp4";
  }
}

void ApplyVideoBitRate(const std::string& text, const SourcePicture& source, TOutputOptions& out) {
  if (text != kAsSource) {
    if (const auto v = ParseInteger(text)) {
      if (*v > 0 && *v * 1000 <= INT32_MAX) out.VideoBitrate = static_cast<int32_t>(*v * 1000);
      return;
    }
  }
  out.VideoBitrate = source.VideoBitRate;
}

void ApplyFrameRate(const std::string& text, TOutputOptions& out) {
  if (text == kAsSource) return;
  const auto v = ParseDecimal(text);
  if (v && *v > 0) out.FrameRate = text;
}

void ApplyContainer(const std::string& format, TOutputOptions& out) {
  static constexpr std::array<std::string_view, 10> kContainers{"ipod", "3gp", "3g2", "avi", "psp",
                                                                "mov", "vcd", "flv", "mpegts", "vob"};
  const std::string lower = Lower(format);
  if (std::find(kContainers.begin(), kContainers.end(), lower) != kContainers.end()) out.FileFormat = format;
}

struct Size {
  int W;
  int H;
};

Size TargetSize(const std::string& text, const SourcePicture& source, const std::string& videoCodec,
                const AskDefaultSize& askDefaultSize) {
  // The source's own size is its size on screen, so pixels that are not square
  // keep the picture's shape.
  const Size own{source.DisplayWidth(), source.Height};
  if (text == kAsSource) return own;
  const auto x = text.find('x');
  if (x != std::string::npos && x != 0 && x != text.size() - 1) {
    Size size = own;
    if (auto w = ParseInteger(std::string_view(text).substr(0, x)); w && *w >= INT32_MIN && *w <= INT32_MAX)
      size.W = static_cast<int>(*w);
    if (auto h = ParseInteger(std::string_view(text).substr(x + 1)); h && *h >= INT32_MIN && *h <= INT32_MAX)
      size.H = static_cast<int>(*h);
    if (Lower(videoCodec) == "h263") {
      // H.263 knows only a few picture sizes.
      if (size.W > 176 && size.W <= 352) size = {352, 288};
      else if (size.W > 352) size = {704, 576};
    }
    return size;
  }
  if (askDefaultSize && askDefaultSize()) return {320, 240};
  return own;
}

std::string Num(int v) { return std::to_string(v); }

int EvenDown(int v) { return v - (v % 2 + 2) % 2; }

void ApplyJobCrop(const TlvFilesRecord& job, TOutputOptions& out) {
  out.CropTop = job.CropTop;
  out.CropBottom = job.CropBottom;
  out.CropLeft = job.CropLeft;
  out.CropRight = job.CropRight;
}

// Letterbox: crop first, then scale the cropped picture into the target keeping
// its shape, and pad with bars.
std::string Letterbox(const TlvFilesRecord& job, const SourcePicture& source, Size target, TOutputOptions& out) {
  SourcePicture cropped = source;
  if (HasCrop(job)) {
    cropped.Width = source.Width - job.CropLeft - job.CropRight;
    cropped.Height = source.Height - job.CropTop - job.CropBottom;
  }
  const LetterboxBars bars = ComputeLetterboxBars(cropped.DisplayWidth(), cropped.Height, target.W, target.H);
  const int innerW = target.W - bars.Left - bars.Right;
  const int innerH = target.H - bars.Top - bars.Bottom;
  const std::string pad = "pad=" + Num(target.W) + ":" + Num(target.H) + ":" + Num(bars.Left) + ":" + Num(bars.Top);
  out.AspectRatio = Num(innerW) + ":" + Num(innerH);
  if (!HasCrop(job)) {
    out.FrameSize = Num(innerW) + "x" + Num(innerH);
    return pad;
  }
  // The filter does the crop here, so the engine must not crop a second time.
  // The crop filter takes the kept width and height first, then the corner.
  out.CropTop = out.CropBottom = out.CropLeft = out.CropRight = 0;
  return "crop=" + Num(cropped.Width) + ":" + Num(cropped.Height) + ":" + Num(job.CropLeft) + ":" +
         Num(job.CropTop) + ",scale=" + Num(innerW) + ":" + Num(innerH) + "," + pad;
}

// Pan and scan: crop the job-cropped source symmetrically on one axis to 4:3,
// then scale to the target.
void PanAndScan(const TlvFilesRecord& job, const SourcePicture& source, Size target, TOutputOptions& out) {
  const int cw = source.Width - job.CropLeft - job.CropRight;
  const int ch = source.Height - job.CropTop - job.CropBottom;
  const long long num = std::max(source.PixelAspectNum, 1), den = std::max(source.PixelAspectDen, 1);
  if (cw > 0 && ch > 0) {
    // Compare the shape on screen, (cw * num / den) / ch, with 4/3 exactly.
    const long long wide = 3LL * cw * num - 4LL * ch * den;
    if (wide > 0) {
      const int keep = static_cast<int>(std::llround(ch * 4.0 / 3.0 * den / num));
      const int side = EvenDown((cw - keep) / 2);
      out.CropLeft = out.CropRight = job.CropLeft + side;
    } else if (wide < 0) {
      const int keep = static_cast<int>(std::llround(cw * 3.0 / 4.0 * num / den));
      const int side = EvenDown((ch - keep) / 2);
      out.CropTop = out.CropBottom = job.CropTop + side;
    }
  }
  out.FrameSize = Num(target.W) + "x" + Num(target.H);
  out.AspectRatio = Num(target.W) + ":" + Num(target.H);
}

// Centre: pad the uncropped source with black bars to the target's shape, then
// scale to the target, both in the filter (the engine's own scaling would come
// before the pad).
std::string Centre(const SourcePicture& source, Size target, TOutputOptions& out) {
  const CentrePad pad = ComputeCentrePad(source.Width, source.Height, target.W, target.H);
  out.AspectRatio = Num(target.W) + ":" + Num(target.H);
  return "pad=" + Num(pad.Width) + ":" + Num(pad.Height) + ":" + Num(pad.X) + ":" + Num(pad.Y) + ":black,scale=" +
         Num(target.W) + ":" + Num(target.H);
}

void BuildVideo(const TlvFilesRecord& job, const std::string& format, const SectionReader& settings,
                const SourcePicture& source, TOutputOptions& out, const AskDefaultSize& askDefaultSize) {
  if (!source.HasVideo) {
    out.DisableVideo = true;
    return;
  }
  ApplyVideoBitRate(settings("paraVideoBitRate", "512"), source, out);
  ApplyFrameRate(settings("paraFrameRate", "29.97"), out);
  ApplyContainer(format, out);
  const Size target = TargetSize(settings("paraVideoSize", "null"), source, out.VideoCodec, askDefaultSize);

  if (out.CropTop == -1) out.CropTop = 0;
  if (out.CropBottom == -1) out.CropBottom = 0;
  if (out.CropLeft == -1) out.CropLeft = 0;
  if (out.CropRight == -1) out.CropRight = 0;

  std::string filter;
  const std::string& zoom = job.ZoomMode;
  if (zoom == "full") {
    if (HasCrop(job)) ApplyJobCrop(job, out);
    out.FrameSize = Num(target.W) + "x" + Num(target.H);
    // A DV frame is shown 4:3 whatever its pixel count.
    out.AspectRatio = out.VideoCodec == "dvvideo" ? "4:3" : Num(target.W) + ":" + Num(target.H);
  } else if (zoom == "lbox") {
    filter = Letterbox(job, source, target, out);
  } else if (zoom == "pan") {
    PanAndScan(job, source, target, out);
  } else if (zoom == "center") {
    filter = Centre(source, target, out);
  }
  if (!filter.empty()) out.VideoFilters = out.VideoFilters.empty() ? filter : out.VideoFilters + "," + filter;

  // The DV encoder takes only the pixel format of its DV profile: 4:1:1 for the
  // 480-line pictures, 4:2:0 for the 576-line ones. A source in any other format
  // would otherwise reach it unchanged and be refused.
  // H.264 and MPEG-4 get 8-bit 4:2:0, the one form every player of them reads
  // (a 10-bit or 4:2:2 source would otherwise keep its own).
  std::string pixelFormat;
  if (out.VideoCodec == "dvvideo") pixelFormat = target.H == 480 ? "yuv411p" : "yuv420p";
  else if (out.VideoCodec == "libx264" || out.VideoCodec == "mpeg4" || out.VideoCodec == "libxvid") pixelFormat = "yuv420p";
  if (!pixelFormat.empty()) {
    const std::string line = "pix_fmt=" + pixelFormat;
    out.ExtOptions = out.ExtOptions.empty() ? line : out.ExtOptions + "\n" + line;
  }
}

void BuildVideoAudio(const SectionReader& settings, TOutputOptions& out) {
  std::string codec = settings("paraAudioEncoder", "");
  if (codec == "libamr_nb") codec = "libopencore_amrnb";
  out.AudioCodec = codec;
  if (TrimText(codec).empty()) out.DisableAudio = true;
  if (const std::string ch = settings("paraChannel", "2"); ch != kAsSource) {
    if (const auto v = ParseInteger(ch); v && *v >= INT32_MIN && *v <= INT32_MAX) out.AudioChannels = static_cast<int32_t>(*v);
  }
  ApplyVolume(settings("paraVolume", "3"), out);
  if (auto rate = PositiveCount(settings("paraSampleRate", "44100"))) out.AudioSampleRate = *rate;
  ApplyAudioBitRate(settings("paraAudioBitRate", "128"), out);
}

}  // namespace

void BuildOptions(const TlvFilesRecord& job, const FormatSections& sections, const SourcePicture& source,
                  TOutputOptions& output, TInputOptions& input, const AskDefaultSize& askDefaultSize) {
  const SectionReader& settings = sections.Settings;
  const std::string format = sections.Format("Format", "null");
  ApplyDiscTarget(format, settings, output);

  const std::string encoder = settings("paraVideoEncoder", "");
  if (TrimText(encoder).empty()) {
    BuildAudioOnly(settings, output, input);
    return;
  }
  ApplyVideoCodec(encoder, format, output);
  BuildVideo(job, format, settings, source, output, askDefaultSize);
  BuildVideoAudio(settings, output);
}

}  // namespace quadrel
