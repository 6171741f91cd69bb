// Option text ("ExtOptions") and the order in which the input and output records
// are applied.
#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <string>

#include "engine/OptionSupport.h"
#include "engine/OptionTable.h"
#include "engine/support/FFUtils.h"

namespace quadrel {

namespace {

// Names collected separately instead of being applied in text order.
const std::set<std::string> kSkippedAlways = {"newvideo", "newaudio", "newsubtitle", "apre",
                                              "vpre",     "spre",     "vfilters",    "vf"};
// In output mode these names are also left out of the text pass. ApplyOutputOptions applies them
// itself from the record field or the first matching line, and it holds the size back until after
// the crops.
const std::set<std::string> kSkippedForOutput = {"acodec", "vcodec", "scodec", "s"};
// Lines that fill the per-output defaults and the side list ("vfilters" counts as "vf").
const std::set<std::string> kCollected = {"acodec", "vcodec", "scodec", "apre", "vpre",
                                          "spre",   "s",      "vfilters", "vf"};

// Each search resumes after the inserted text, so a replacement that contains the searched text is
// not matched again.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string ToText(int32_t number) { return std::to_string(number); }

// %g keeps six significant digits, so 1.5 gives "1.5" and 1234567 gives "1.23457e+06".
std::string ToText(float number) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(number));
  return buffer;
}

}  // namespace

// Names are lower-cased, but values keep their case and spaces, and a line without "=" gets an
// empty value. Empty text still yields one ("", "") pair. Text ending in "<CRLF>" yields a
// trailing empty pair, because the loop also runs when start equals the size. Callers skip empty
// names.
std::vector<std::pair<std::string, std::string>> ParseOptionText(const std::string& text) {
  std::string normal = TrimText(text);
  // A CRLF is folded before a lone CR, so one Windows line break does not become two breaks with
  // an empty line between them.
  ReplaceAll(normal, "\r\n", "\n");
  ReplaceAll(normal, "\r", "\n");
  ReplaceAll(normal, "<CRLF>", "\n");
  std::vector<std::pair<std::string, std::string>> lines;
  std::size_t start = 0;
  while (start <= normal.size()) {
    const auto end = normal.find('\n', start);
    const std::string line = normal.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const auto equals = line.find('=');
    std::string name = line.substr(0, equals);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lines.emplace_back(name, equals == std::string::npos ? std::string() : line.substr(equals + 1));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Blank lines parse to empty names and are dropped here. If SetOption raises on a rejected value,
// the loop stops and the lines before it stay applied.
void ApplyOptionText(TaskSettings& settings, TaskOptionActions& actions, const std::string& text, OptionTextMode mode) {
  for (const auto& [name, value] : ParseOptionText(text)) {
    if (name.empty() || kSkippedAlways.count(name)) continue;
    if (mode == OptionTextMode::Output && kSkippedForOutput.count(name)) continue;
    SetOption(settings, actions, name, value);
  }
}

// The record's format is set after the option text. The start time and program id go straight into
// the pending settings instead of through SetOption.
void ApplyInputOptions(TaskSettings& settings, TaskOptionActions& actions, const TInputOptions& options) {
  settings.inputOptions = options;
  ApplyOptionText(settings, actions, options.ExtOptions, OptionTextMode::Input);
  if (!options.FileFormat.empty()) SetOption(settings, actions, "f", options.FileFormat);
  if (options.StartTime != kTimeNotSet) settings.pending.startTime = options.StartTime;
  if (options.ProgramID >= 0) settings.pending.programId = options.ProgramID;
}

OutputOptionPlan ApplyOutputOptions(TaskSettings& settings, TaskOptionActions& actions, const TOutputOptions& o) {
  settings.outputOptions.push_back(o);
  auto set = [&](const char* name, const std::string& value) { SetOption(settings, actions, name, value); };

  OutputOptionPlan plan;
  // The raw text is kept so that ApplyOutputStreamOptions can parse it again once the output is
  // open.
  plan.extOptions = o.ExtOptions;
  const std::pair<const char*, const std::string*> fields[] = {
      {"acodec", &o.AudioCodec},   {"vcodec", &o.VideoCodec}, {"scodec", &o.SubtitleCodec},
      {"apre", &o.AudioPreset},    {"vpre", &o.VideoPreset},  {"spre", &o.SubtitlePreset},
      {"s", &o.FrameSize},         {"vf", &o.VideoFilters}};
  // Record fields fill the defaults before the text is read, and try_emplace below never replaces,
  // so a field beats any text line. For example, VideoCodec "mpeg2video" with a "vcodec=libx264"
  // line keeps def_vcodec as mpeg2video, while libx264 still goes to the side list.
  for (const auto& [name, value] : fields)
    if (!value->empty()) plan.defaults[std::string("def_") + name] = *value;
  for (const auto& [rawName, value] : ParseOptionText(o.ExtOptions)) {
    // Only collected names with a non-empty value count. "vfilters" is stored as "vf", so both
    // spellings share one default key and one side-list key.
    if (!kCollected.count(rawName) || value.empty()) continue;
    const std::string name = rawName == "vfilters" ? "vf" : rawName;
    plan.defaults.try_emplace("def_" + name, value);  // a record field, or an earlier line, wins
    plan.sideLines.emplace_back(name, value);
  }
  auto applyDefault = [&](const char* name) {
    const auto found = plan.defaults.find(std::string("def_") + name);
    if (found != plan.defaults.end()) set(name, found->second);
  };

  // TargetType 1 to 3 picks vcd, svcd or dvd. TargetNorm 1 or 2 selects pal or ntsc, and any other
  // value selects auto. The third argument is pal when DefaultNorm is 1 and ntsc otherwise. The
  // target is applied before everything below.
  if (o.TargetType >= 1 && o.TargetType <= 3) {
    static const char* kTypes[] = {"", "vcd", "svcd", "dvd"};
    const char* norm = o.TargetNorm == 1 ? "pal" : o.TargetNorm == 2 ? "ntsc" : "auto";
    ApplyTarget(settings, actions, kTypes[o.TargetType], norm, o.DefaultNorm == 1 ? "pal" : "ntsc");
  }
  // Codecs go before presets, and both go before the option text.
  for (const char* name : {"acodec", "vcodec", "scodec"}) applyDefault(name);
  for (const char* name : {"apre", "vpre", "spre"}) applyDefault(name);
  ApplyOptionText(settings, actions, o.ExtOptions, OptionTextMode::Output);

  // Numeric fields are passed only when positive, except Volume, where zero also passes. The
  // languages, both sync modes and isync are passed every time, even when empty or zero.
  if (!o.FileFormat.empty()) set("f", o.FileFormat);
  if (o.PacketSize > 0) set("packetsize", ToText(o.PacketSize));
  if (o.MuxRate > 0) set("muxrate", ToText(o.MuxRate));
  if (o.MuxDelay > 0) set("muxdelay", ToText(o.MuxDelay));
  if (o.MuxPreload > 0) set("muxpreload", ToText(o.MuxPreload));
  if (o.DisableAudio) set("an", "1");
  if (o.Volume >= 0) set("vol", ToText(o.Volume));
  if (o.AudioChannels > 0) set("ac", ToText(o.AudioChannels));
  if (o.AudioSampleRate > 0) set("ar", ToText(o.AudioSampleRate));
  if (o.AudioBitrate > 0) set("ab", ToText(o.AudioBitrate));
  if (o.AudioBitrateTolerance > 0) set("abt", ToText(o.AudioBitrateTolerance));
  set("alang", o.AudioLanguage);
  set("async", ToText(o.AudioSync));
  if (!o.AudioTag.empty()) set("atag", o.AudioTag);
  if (o.DisableVideo) set("vn", "1");
  if (!o.FrameRate.empty()) set("r", o.FrameRate);
  if (!o.AspectRatio.empty()) set("aspect", o.AspectRatio);
  if (o.CropTop > 0) set("croptop", ToText(o.CropTop));
  if (o.CropBottom > 0) set("cropbottom", ToText(o.CropBottom));
  if (o.CropLeft > 0) set("cropleft", ToText(o.CropLeft));
  if (o.CropRight > 0) set("cropright", ToText(o.CropRight));
  if (o.GOPSize > 0) set("g", ToText(o.GOPSize));
  if (o.VideoBitrate > 0) set("vb", ToText(o.VideoBitrate));
  if (o.VideoMaxRate > 0) set("maxrate", ToText(o.VideoMaxRate));
  if (o.VideoMinRate > 0) set("minrate", ToText(o.VideoMinRate));
  if (o.VideoBitrateTolerance > 0) set("bt", ToText(o.VideoBitrateTolerance));
  if (o.VideoBufSize > 0) set("bufsize", ToText(o.VideoBufSize));
  set("vsync", ToText(o.VideoSync));
  if (!o.VideoTag.empty()) set("vtag", o.VideoTag);
  set("vlang", o.VideoLanguage);
  if (o.DisableSubtitle) set("sn", "1");
  set("slang", o.SubtitleLanguage);
  set("isync", o.InputSync ? "1" : "0");
  if (o.CopyTimestamps) set("copyts", "1");
  if (o.StartTime != kTimeNotSet) settings.pending.startTime = o.StartTime;
  if (o.RecordingTime != kTimeNotSet) settings.pending.recordingTime = o.RecordingTime;

  const TStreamInfo& m = o.Metadata;
  // A TimeStamp of 0 stamps the current time, and a positive one is converted with DateTimeToUnix.
  // A negative one leaves the pending timestamp as it was.
  if (m.TimeStamp == 0)
    settings.pending.recTimestamp = static_cast<int64_t>(std::time(nullptr));
  else if (m.TimeStamp > 0)
    settings.pending.recTimestamp = DateTimeToUnix(m.TimeStamp);
  auto& metadata = settings.pending.metadata;
  if (m.Year > 0) metadata.emplace_back("year", ToText(m.Year));
  if (m.Track > 0) metadata.emplace_back("track", ToText(m.Track));
  const std::pair<const char*, const std::string*> texts[] = {
      {"title", &m.Title},     {"author", &m.Author}, {"copyright", &m.RightsText},
      {"comment", &m.Comment}, {"album", &m.Album},   {"genre", &m.Genre}};
  for (const auto& [key, value] : texts)
    if (!value->empty()) metadata.emplace_back(key, *value);

  // the size after the crops: cropping reduces the pending size first
  applyDefault("s");
  applyDefault("vf");
  settings.pending.customHook = o.CustomHook;
  return plan;
}

// Each "newaudio", "newvideo" or "newsubtitle" line is handled in text order. Every option it
// needs is taken from the first matching side line, which is then removed, or else from the
// default, wherever that line stands in the text. For example, "vcodec=a", "newvideo", "vcodec=b",
// "newvideo" gives the first stream a and the second b. A third "newvideo" would fall back to the
// default a. Because side lines are consumed, the call changes the plan.
void ApplyOutputStreamOptions(TaskSettings& settings, TaskOptionActions& actions, OutputOptionPlan& plan) {
  static const std::map<std::string, std::vector<std::string>> kNeeds = {
      {"newaudio", {"acodec", "apre"}},
      {"newvideo", {"vcodec", "vpre", "s", "vf"}},
      {"newsubtitle", {"scodec", "spre"}}};
  for (const auto& [name, value] : ParseOptionText(plan.extOptions)) {
    const auto needs = kNeeds.find(name);
    if (needs == kNeeds.end()) continue;
    for (const std::string& need : needs->second) {
      std::string needed;
      auto line = std::find_if(plan.sideLines.begin(), plan.sideLines.end(),
                               [&](const auto& side) { return side.first == need; });
      if (line != plan.sideLines.end()) {
        needed = line->second;
        plan.sideLines.erase(line);
      } else if (auto found = plan.defaults.find("def_" + need); found != plan.defaults.end()) {
        needed = found->second;
      }
      if (!needed.empty()) SetOption(settings, actions, need, needed);
    }
    SetOption(settings, actions, name, value);
  }
}

}  // namespace quadrel
