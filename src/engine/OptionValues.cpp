// Reading option values: numbers, stream maps, crops, aspect, pixel and sample
// formats, rate overrides and quantizer matrices, each into the pending settings.
#include "engine/OptionValues.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
}

#include "engine/FFmpegException.h"
#include "engine/OptionSupport.h"
#include "engine/support/FFLogger.h"

namespace quadrel::optionvalues {


// A whole decimal number; anything else fails naming the option.
int64_t Number(const std::string& name, const std::string& value) {
  // The value is trimmed and must be a base-10 integer with nothing after it: " 42 " passes, while
  // "42x", "" and out-of-range values fail. errno is cleared first so that an ERANGE left by an
  // earlier call is not read as an overflow here.
  const std::string text = TrimText(value);
  char* end = nullptr;
  errno = 0;
  const long long number = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE)
    Fail("Expected number for " + name + " but found: " + value);
  return number;
}

// Narrows Number to the 32-bit range, so "3000000000" fails with the same message.
int Int(const std::string& name, const std::string& value) {
  const int64_t number = Number(name, value);
  if (number < INT32_MIN || number > INT32_MAX) Fail("Expected number for " + name + " but found: " + value);
  return static_cast<int>(number);
}

// Trailing text fails, and so do values that parse to infinity or NaN, such as "1e999" or "inf".
double Float(const std::string& name, const std::string& value) {
  const std::string text = TrimText(value);
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(number))
    Fail("Expected number for " + name + " but found: " + value);
  return number;
}

// "map": file.stream[:syncfile.syncstream], numbers separated by any one non-digit.
void AddStreamMap(TaskSettings& settings, const std::string& value) {
  // The first number is read as is, and each later one after skipping one separator character.
  // "0:1" maps file 0 stream 1 and syncs to itself. "0.1:1.0" maps file 0 stream 1 with sync file
  // 1 stream 0. A part that is not a number reads as 0. The entry is refused once kMaxStreamMaps
  // maps are stored.
  const char* p = value.c_str();
  auto next = [&p](bool skip) {
    if (skip && *p) ++p;
    char* end = nullptr;
    const long number = std::strtol(p, &end, 10);
    p = end;
    return static_cast<int>(number);
  };
  StreamMapEntry entry;
  entry.fileIndex = next(false);
  entry.streamIndex = next(true);
  if (*p) {
    entry.syncFileIndex = next(true);
    entry.syncStreamIndex = next(true);
  } else {
    entry.syncFileIndex = entry.fileIndex;
    entry.syncStreamIndex = entry.streamIndex;
  }
  if (static_cast<int>(settings.streamMaps.size()) >= kMaxStreamMaps)
    Fail(Printf("Number of stream maps must be less than %d", kMaxStreamMaps));
  settings.streamMaps.push_back(entry);
}

// "1:0" copies metadata into output 1 from input 0: the output index comes first, and a missing
// part reads as 0.
void AddMetadataMap(TaskSettings& settings, const std::string& value) {
  char* end = nullptr;
  MetadataMapEntry entry;
  entry.outFile = static_cast<int>(std::strtol(value.c_str(), &end, 10));
  if (*end) ++end;
  entry.inFile = static_cast<int>(std::strtol(end, nullptr, 10));
  if (static_cast<int>(settings.metadataMaps.size()) >= kMaxMetadataMaps)
    Fail(Printf("Number of metadata maps must be less than %d", kMaxMetadataMaps));
  settings.metadataMaps.push_back(entry);
}

// "1:0.5" sets a scale of 0.5 for input stream 1. The index must lie in 0 to kMaxStreams-1, and a
// missing scale stores 0.
void SetInputTsScale(TaskSettings& settings, const std::string& value) {
  char* end = nullptr;
  const long stream = std::strtol(value.c_str(), &end, 10);
  if (stream < 0 || stream >= kMaxStreams) Fail(Printf("stream index over MAX_STREAMS(%d)", kMaxStreams));
  if (*end) ++end;
  settings.pending.inputTsScale[static_cast<std::size_t>(stream)] = std::strtod(end, nullptr);
}

// Both sides of the colon must be whole numbers. Any earlier id for the same index is removed
// before the new pair is appended, so "0:5" then "0:7" leaves only (0, 7), now last.
void SetStreamId(TaskSettings& settings, const std::string& name, const std::string& value) {
  const auto colon = value.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == value.size())
    Fail(Printf("Invalid value \"%s\" for option \"%s\", required syntax is \"index:value\"", value.c_str(),
                name.c_str()));
  const int index = Int(name, value.substr(0, colon));
  if (index < 0 || index >= kMaxStreamIds) Fail(Printf("stream index over MAX_STREAMS(%d)", kMaxStreamIds));
  const int id = Int(name, value.substr(colon + 1));
  auto& ids = settings.pending.streamIds;
  ids.erase(std::remove_if(ids.begin(), ids.end(), [index](const auto& p) { return p.first == index; }), ids.end());
  ids.emplace_back(index, id);
}

// Zero or negative crops are ignored. Each crop must be smaller than the current pending
// dimension, which it then reduces. With a height of 480, "croptop=100" leaves 380, and a
// following "cropbottom=380" fails.
void SetCrop(TaskSettings& settings, const std::string& name, const std::string& value) {
  const int pixels = Int(name, value);
  if (pixels <= 0) return;
  PendingSettings& p = settings.pending;
  const bool vertical = name == "croptop" || name == "cropbottom";
  if (vertical && pixels >= p.frameHeight)
    Fail("Vertical crop dimensions are outside the range of the original image.\nRemember to crop first and scale second.");
  if (!vertical && pixels >= p.frameWidth)
    Fail("Horizontal crop dimensions are outside the range of the original image.\nRemember to crop first and scale second.");
  // "croptop" becomes "Top" for the warning; this expects a lower-case name.
  std::string side = name.substr(4);
  side[0] = static_cast<char>(side[0] - 'a' + 'A');
  FFLog(llWarning, "Crop" + side + " is deprecated in favor of the crop avfilter");
  if (name == "croptop") p.cropTop = pixels;
  if (name == "cropbottom") p.cropBottom = pixels;
  if (name == "cropleft") p.cropLeft = pixels;
  if (name == "cropright") p.cropRight = pixels;
  (vertical ? p.frameHeight : p.frameWidth) -= pixels;
}

// "16:9" gives about 1.778 and "1.5" gives 1.5. A zero height, a non-number or a non-positive
// result fails, and !(aspect > 0) also catches NaN.
void SetAspect(TaskSettings& settings, const std::string& value) {
  double aspect = 0;
  const auto colon = value.find(':');
  if (colon != std::string::npos) {
    const double width = std::strtod(value.substr(0, colon).c_str(), nullptr);
    const double height = std::strtod(value.substr(colon + 1).c_str(), nullptr);
    if (height != 0) aspect = width / height;
  } else {
    aspect = std::strtod(value.c_str(), nullptr);
  }
  if (!(aspect > 0) || !std::isfinite(aspect)) Fail("Incorrect aspect ratio specification.");
  settings.pending.frameAspectRatio = aspect;
}

void SetPixelFormat(TaskSettings& settings, const std::string& value) {
  // "list" only logs every known pixel format name and leaves the setting unchanged.
  if (value == "list") {
    for (const AVPixFmtDescriptor* d = av_pix_fmt_desc_next(nullptr); d; d = av_pix_fmt_desc_next(d))
      FFLog(llInfo, d->name);
    return;
  }
  const AVPixelFormat format = av_get_pix_fmt(value.c_str());
  if (format == AV_PIX_FMT_NONE) Fail("Unknown pixel format requested: " + value);
  settings.pending.pixelFormat = format;
}

void SetSampleFormat(TaskSettings& settings, const std::string& value) {
  // As with pixel formats, "list" only logs the names, skipping enum indices that have none.
  if (value == "list") {
    for (int i = 0; i < AV_SAMPLE_FMT_NB; ++i)
      if (const char* name = av_get_sample_fmt_name(static_cast<AVSampleFormat>(i))) FFLog(llInfo, name);
    return;
  }
  const AVSampleFormat format = av_get_sample_fmt(value.c_str());
  if (format == AV_SAMPLE_FMT_NONE) Fail("Unknown sample format requested: " + value);
  settings.pending.sampleFormat = format;
}

// Groups are separated by "/", and each must hold three comma-separated integers: start frame, end
// frame and q. So "0,100,5/200,300,-10" gives two ranges. The list replaces the old one only after
// every group has parsed, so a bad group leaves the previous overrides. An empty value clears
// them.
void SetRateOverrides(TaskSettings& settings, const std::string& value) {
  std::vector<RateOverride> ranges;
  std::size_t start = 0;
  while (start < value.size()) {
    const auto slash = value.find('/', start);
    const std::string group = value.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    RateOverride range;
    if (std::sscanf(group.c_str(), "%d,%d,%d", &range.startFrame, &range.endFrame, &range.q) != 3)
      Fail("error parsing rc_override");
    ranges.push_back(range);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  settings.pending.rateOverrides = ranges;
}

// Exactly 64 coefficients separated by commas. A missing comma fails, naming the zero-based index
// of the coefficient before it.
std::vector<uint16_t> Matrix(const std::string& value) {
  std::vector<uint16_t> matrix;
  const char* p = value.c_str();
  for (int i = 0; i < 64; ++i) {
    char* end = nullptr;
    matrix.push_back(static_cast<uint16_t>(std::strtol(p, &end, 10)));
    p = end;
    if (i < 63) {
      if (*p != ',') Fail(Printf("Syntax error in matrix \"%s\" at coeff %d", value.c_str(), i));
      ++p;
    }
  }
  return matrix;
}

}  // namespace quadrel::optionvalues
