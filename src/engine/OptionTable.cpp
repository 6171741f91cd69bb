// Every option name a task knows, tested in table order (the first match wins);
// anything else goes to the libraries' generic options.
#include "engine/OptionTable.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>

extern "C" {
#include <libavcodec/bsf.h>
#include <libavutil/avutil.h>
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
}

#include "engine/FFmpegException.h"
#include "engine/GenericOptions.h"
#include "engine/OptionSupport.h"
#include "engine/OptionValues.h"
#include "engine/support/FFLogger.h"
#include "engine/support/VideoHook.h"
#include "platform/ExecutablePath.h"

namespace quadrel {

namespace {

using namespace optionvalues;

using Handler = std::function<void(TaskSettings&, TaskOptionActions&, const std::string& name, const std::string& value)>;

// One row lists every spelling that shares a handler; the handler gets the name as given, so rows
// with several names can tell them apart.
struct OptionRow {
  std::vector<const char*> names;
  Handler apply;
};

// Any value other than "0" turns a switch on, including an empty value.
bool Flag(const std::string& value) { return value != "0"; }

// "t", "ss", "itsoffset": a duration in microseconds.
int64_t Duration(const std::string& name, const std::string& value) {
  int64_t result = 0;
  // With the duration flag set, av_parse_time reads seconds or [HH:]MM:SS forms, so "1:30" gives
  // 90000000.
  if (av_parse_time(&result, value.c_str(), 1) < 0)
    Fail(Printf("Invalid %s specification for %s: %s", "duration", name.c_str(), value.c_str()));
  return result;
}

void LogDoNothing(const std::string& name) { FFLog(llInfo, "Do nothing: option - " + name); }

// Copying and a codec name exclude each other: each call sets one and clears the other.
void SetCodec(TaskSettings& settings, AVMediaType kind, const std::string& value) {
  StreamKindSettings& k = *settings.pending.Kind(kind);
  if (value == "copy") {
    k.streamCopy = true;
    k.codecName.clear();
  } else {
    k.streamCopy = false;
    k.codecName = value;
  }
}

void SetTag(TaskSettings& settings, AVMediaType kind, const std::string& value, const char* what) {
  // The tag must be exactly four characters, which MKTAG packs into one number.
  if (value.size() != 4) Fail(std::string(what) + " tag parameter must be 4 chars");
  settings.pending.Kind(kind)->codecTag = MKTAG(value[0], value[1], value[2], value[3]);
}

void SetBitRate(TaskSettings& settings, const std::string& name, const std::string& value, AVMediaType kind) {
  // The warning checks the value the kind's set holds after the option took, so "-b 800" stores
  // 800, below 1000, and warns.
  if (SetGenericOption(settings, name, value) && GenericBitRate(settings, kind) < 1000)
    FFLog(llWarning, "WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s");
}

void AddBitstreamFilter(TaskSettings& settings, AVMediaType kind, const std::string& value) {
  // A value that starts with "=" has no name and is ignored; otherwise only the text before the
  // first "=" is kept and must name a known filter.
  if (!value.empty() && value[0] == '=') return;
  const std::string name = value.substr(0, value.find('='));
  if (!av_bsf_get_by_name(name.c_str())) Fail("Unknown bitstream filter " + name);
  settings.pending.Kind(kind)->bitstreamFilters.push_back(name);
}

void NewStream(TaskOptionActions& actions, AVMediaType kind) {
  // A new stream is added to an output that is already open, so at least one output must exist.
  if (actions.OutputFileCount() <= 0) Fail("At least one output file must be specified");
  actions.NewStream(kind);
}

void SetVstats(TaskSettings& settings) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills a local copy; the file name uses the local hour, minute and second, so runs
  // within the same second share one name.
  localtime_r(&now, &local);
  settings.task.vstatsFileName =
      platform::ExecutableDir() + Printf("/vstats_%02d%02d%02d.log", local.tm_hour, local.tm_min, local.tm_sec);
}

void SetTarget(TaskSettings& settings, TaskOptionActions& actions, const std::string& value) {
  // A norm prefix splits the value, so "pal-dvd" gives type "dvd" and norm "pal"; a value without
  // a prefix uses norm "auto", with "ntsc" as the fallback.
  for (const char* norm : {"pal", "ntsc", "film"}) {
    const std::string prefix = std::string(norm) + "-";
    if (value.rfind(prefix, 0) == 0) {
      ApplyTarget(settings, actions, value.substr(prefix.size()), norm, "ntsc");
      return;
    }
  }
  ApplyTarget(settings, actions, value, "auto", "ntsc");
}

void SetFormat(TaskSettings& settings, const std::string& value) {
  // pgmyuv input is read with the image2 demuxer and flagged, so InputOpener names the pgmyuv
  // decoder for its video streams.
  if (value == "pgmyuv") {
    FFLog(llInfo, "pgmyuv format is deprecated, use image2");
    settings.pending.pgmyuvInput = true;
    settings.pending.fileFormat = "image2";
    return;
  }
  settings.pending.fileFormat = value;
}

void SetVideoHook(TaskSettings& settings, const std::string& value) {
  std::shared_ptr<VideoHook> hook = VideoHook::Create(value);
  // A null result from Create means the hook could not be made, and nothing is appended.
  if (!hook) Fail("Failed to add video hook function: " + value);
  settings.videoHooks.push_back(std::move(hook));
}

// Turns a braced body into a handler lambda with parameters s, a, n and v; they are marked
// maybe_unused because most bodies use only some of them.
#define OPTION(...)                                                                                \
  []([[maybe_unused]] TaskSettings & s, [[maybe_unused]] TaskOptionActions & a,                  \
     [[maybe_unused]] const std::string& n, [[maybe_unused]] const std::string& v) __VA_ARGS__

const std::vector<OptionRow>& Table() {
  // Built on first use and shared by SetOption and CheckOption.
  static const std::vector<OptionRow> table = {
      {{"L", "h", "version", "formats", "codecs", "bsfs", "protocols", "filters"}, OPTION({ LogDoNothing(n); })},
      {{"loglevel"}, OPTION({ TFFLogger::Instance().SetLogLevelText(v); })},
      {{"f"}, OPTION({ SetFormat(s, v); })},
      {{"i", "y"}, OPTION({ LogDoNothing(n); })},
      {{"map"}, OPTION({ AddStreamMap(s, v); })},
      {{"map_meta_data"}, OPTION({ AddMetadataMap(s, v); })},
      {{"t"}, OPTION({ s.pending.recordingTime = Duration(n, v); })},
      {{"fs"}, OPTION({ s.pending.limitFileSize = Number(n, v); })},
      {{"ss"}, OPTION({ s.pending.startTime = Duration(n, v); })},
      {{"itsoffset"}, OPTION({ s.pending.inputTsOffset = Duration(n, v); })},
      {{"itsscale"}, OPTION({ SetInputTsScale(s, v); })},
      {{"timestamp"}, OPTION({
         int64_t us = 0;
         if (av_parse_time(&us, v.c_str(), 0) < 0)
           Fail(Printf("Invalid %s specification for %s: %s", "date", n.c_str(), v.c_str()));
         s.pending.recTimestamp = us / 1000000;
       })},
      {{"metadata"}, OPTION({
         const auto equals = v.find('=');
         if (equals == std::string::npos) Fail("Missing =");
         s.pending.metadata.emplace_back(v.substr(0, equals), v.substr(equals + 1));
       })},
      {{"dframes"}, OPTION({ s.pending.maxDataFrames = Number(n, v); })},
      {{"vframes"}, OPTION({ s.pending.maxVideoFrames = Number(n, v); })},
      {{"aframes"}, OPTION({ s.pending.maxAudioFrames = Number(n, v); })},
      {{"benchmark"}, OPTION({ LogDoNothing(n); })},
      {{"timelimit"}, OPTION({ FFLog(llWarning, "Warning: -timelimit not implemented on Windows"); })},
      {{"dump"}, OPTION({ s.task.dumpPackets = Flag(v); })},
      {{"hex"}, OPTION({ s.task.dumpPayload = Flag(v); })},
      {{"re"}, OPTION({ s.task.nativeRate = Flag(v); })},
      {{"loop_input"}, OPTION({ s.pending.loopInput = Flag(v); })},
      {{"loop_output"}, OPTION({ s.pending.loopOutput = Int(n, v); })},
      {{"v"}, OPTION({ s.task.verbosity = Int(n, v); })},
      {{"target"}, OPTION({ SetTarget(s, a, v); })},
      {{"threads"}, OPTION({ Fail("TODO: option - " + n); })},
      {{"vsync"}, OPTION({ s.task.videoSync = Int(n, v); })},
      {{"async"}, OPTION({ s.pending.audioSync = Int(n, v); })},
      {{"adrift_threshold"}, OPTION({ s.pending.audioDriftThreshold = static_cast<float>(Float(n, v)); })},
      {{"vglobal"}, OPTION({ s.pending.videoGlobalHeader = Int(n, v); })},
      {{"copyts"}, OPTION({ s.task.copyTimestamps = true; })},
      {{"shortest"}, OPTION({ s.task.shortest = Flag(v); })},
      {{"dts_delta_threshold"}, OPTION({ s.task.dtsDeltaThreshold = Float(n, v); })},
      {{"programid"}, OPTION({ s.pending.programId = Int(n, v); })},
      {{"xerror"}, OPTION({ s.task.exitOnError = true; })},
      {{"copyinkf"}, OPTION({ s.task.copyInitialNonKeyframes = Int(n, v) != 0; })},
      {{"b", "vb"}, OPTION({ SetBitRate(s, n, v, AVMEDIA_TYPE_VIDEO); })},
      {{"r"}, OPTION({
         AVRational rate{0, 0};
         if (av_parse_video_rate(&rate, v.c_str()) < 0) Fail("Incorrect frame rate");
         s.pending.frameRate = rate;
       })},
      {{"s"}, OPTION({
         int width = 0, height = 0;
         if (av_parse_video_size(&width, &height, v.c_str()) < 0) Fail("Incorrect frame size");
         s.pending.frameWidth = width;
         s.pending.frameHeight = height;
       })},
      {{"aspect"}, OPTION({ SetAspect(s, v); })},
      {{"pix_fmt"}, OPTION({ SetPixelFormat(s, v); })},
      {{"croptop", "cropbottom", "cropleft", "cropright"}, OPTION({ SetCrop(s, n, v); })},
      {{"padtop", "padbottom", "padleft", "padright", "padcolor"}, OPTION({ Fail("Please use vfilters=pad"); })},
      {{"intra"}, OPTION({ s.pending.intraOnly = Flag(v); })},
      {{"vn"}, OPTION({ s.pending.video.disable = Flag(v); })},
      {{"vdt"}, OPTION({ s.pending.videoDiscard = Int(n, v); })},
      {{"qscale"}, OPTION({
         const double q = Float(n, v);
         if (!(q > 0.0 && q <= 255)) Fail("qscale must be > 0.0 and <= 255");
         s.pending.videoQscale = static_cast<float>(q);
       })},
      {{"rc_override"}, OPTION({ SetRateOverrides(s, v); })},
      {{"vcodec"}, OPTION({ SetCodec(s, AVMEDIA_TYPE_VIDEO, v); })},
      {{"me_threshold"}, OPTION({ s.pending.meThreshold = Int(n, v); })},
      {{"sameq"}, OPTION({ s.pending.sameQuality = Flag(v); })},
      {{"pass"}, OPTION({
         const std::string t = TrimText(v);
         if (t != "1" && t != "2") Fail("pass number can be only 1 or 2");
         s.task.pass = t[0] - '0';
       })},
      {{"passlogfile"}, OPTION({ s.task.passLogFilePrefix = v; })},
      {{"deinterlace"}, OPTION({ s.pending.deinterlace = Flag(v); })},
      {{"psnr"}, OPTION({ s.pending.psnr = Flag(v); })},
      {{"vstats"}, OPTION({ SetVstats(s); })},
      {{"vstats_file"}, OPTION({ s.task.vstatsFileName = v; })},
      {{"vhook"}, OPTION({ SetVideoHook(s, v); })},
      {{"vfilters", "vf"}, OPTION({ s.pending.videoFilters = v; })},
      {{"intra_matrix"}, OPTION({ s.pending.intraMatrix = Matrix(v); })},
      {{"inter_matrix"}, OPTION({ s.pending.interMatrix = Matrix(v); })},
      {{"top"}, OPTION({ s.pending.topFieldFirst = Int(n, v); })},
      {{"dc"}, OPTION({ s.pending.intraDcPrecision = Int(n, v); })},
      {{"vtag"}, OPTION({ SetTag(s, AVMEDIA_TYPE_VIDEO, v, "video"); })},
      {{"atag"}, OPTION({ SetTag(s, AVMEDIA_TYPE_AUDIO, v, "audio"); })},
      {{"stag"}, OPTION({ SetTag(s, AVMEDIA_TYPE_SUBTITLE, v, "subtitle"); })},
      {{"newvideo"}, OPTION({ NewStream(a, AVMEDIA_TYPE_VIDEO); })},
      {{"newaudio"}, OPTION({ NewStream(a, AVMEDIA_TYPE_AUDIO); })},
      {{"newsubtitle"}, OPTION({ NewStream(a, AVMEDIA_TYPE_SUBTITLE); })},
      {{"vlang"}, OPTION({ s.pending.video.language = v; })},
      {{"alang"}, OPTION({ s.pending.audio.language = v; })},
      {{"slang"}, OPTION({ s.pending.subtitle.language = v; })},
      {{"qphist"}, OPTION({ s.task.showQpHistogram = Flag(v); })},
      {{"force_fps"}, OPTION({ s.pending.forceFps = Flag(v); })},
      {{"streamid"}, OPTION({ SetStreamId(s, n, v); })},
      {{"ab"}, OPTION({ SetBitRate(s, n, v, AVMEDIA_TYPE_AUDIO); })},
      {{"aq"}, OPTION({ s.pending.audioQscale = static_cast<float>(Float(n, v)); })},
      {{"ar"}, OPTION({
         const int rate = Int(n, v);
         if (rate > 0) s.pending.audioSampleRate = rate;
       })},
      {{"ac"}, OPTION({
         const int channels = Int(n, v);
         if (channels > 0) {
           // A count of 0 or less leaves both the count and the layout as they were.
           s.pending.audioChannels = channels;
           // The pending layout is reset to 0 so that it does not describe a different channel
           // count.
           s.pending.channelLayout = 0;
         }
       })},
      {{"an"}, OPTION({ s.pending.audio.disable = Flag(v); })},
      {{"acodec"}, OPTION({ SetCodec(s, AVMEDIA_TYPE_AUDIO, v); })},
      {{"vol"}, OPTION({ s.pending.audioVolume = Int(n, v); })},
      {{"sample_fmt"}, OPTION({ SetSampleFormat(s, v); })},
      {{"sn"}, OPTION({ s.pending.subtitle.disable = Flag(v); })},
      {{"scodec"}, OPTION({ SetCodec(s, AVMEDIA_TYPE_SUBTITLE, v); })},
      {{"vc"}, OPTION({ s.pending.videoChannel = Int(n, v); })},
      {{"tvstd"}, OPTION({ s.pending.tvStandard = v; })},
      {{"isync"}, OPTION({ s.task.inputSync = Flag(v); })},
      {{"muxdelay"}, OPTION({ s.pending.muxMaxDelay = static_cast<float>(Float(n, v)); })},
      {{"muxpreload"}, OPTION({ s.pending.muxPreload = static_cast<float>(Float(n, v)); })},
      {{"absf"}, OPTION({ AddBitstreamFilter(s, AVMEDIA_TYPE_AUDIO, v); })},
      {{"vbsf"}, OPTION({ AddBitstreamFilter(s, AVMEDIA_TYPE_VIDEO, v); })},
      {{"sbsf"}, OPTION({ AddBitstreamFilter(s, AVMEDIA_TYPE_SUBTITLE, v); })},
      {{"apre", "vpre", "spre", "fpre"}, OPTION({ ApplyPreset(s, a, n, v); })},
  };
  return table;
}

#undef OPTION

}  // namespace

// Names must match exactly, including case; the table is searched row by row.
void SetOption(TaskSettings& settings, TaskOptionActions& actions, const std::string& name, const std::string& value) {
  for (const OptionRow& row : Table()) {
    for (const char* rowName : row.names) {
      if (name == rowName) {
        row.apply(settings, actions, name, value);
        return;
      }
    }
  }
  // A name no row lists goes to the generic sets, and their result is not used here.
  SetGenericOption(settings, name, value);
}

namespace {

// The actions of a check: nothing is open, nothing is added.
class NoActions final : public TaskOptionActions {
 public:
  // Reports no open files, so handlers that ask see an empty task.
  int InputFileCount() const override { return 0; }
  int OutputFileCount() const override { return 0; }
  std::vector<AVRational> InputVideoFrameRates() const override { return {}; }
  void NewStream(AVMediaType) override {}
};

}  // namespace

// Validates one option without a running task. The handler runs against scratch settings and
// NoActions, and any std::exception it raises becomes the message. An empty string means the
// option is acceptable.
std::string CheckOption(const std::string& name, const std::string& value) {
  // These rows act on the logger, load plug-ins or presets, or need open files and outputs, so
  // their values are not tried.
  static const std::vector<std::string> kActing{"loglevel", "vhook", "apre", "vpre", "spre", "fpre",
                                                "newvideo", "newaudio", "newsubtitle", "target"};
  // The scratch settings are new on each call, so one check never affects another.
  TaskSettings scratch;
  const OptionRow* found = nullptr;
  for (const OptionRow& row : Table())
    for (const char* rowName : row.names)
      if (name == rowName) found = &row;
  if (!found) {
    // An unlisted name is valid if the generic sets take it.
    if (SetGenericOption(scratch, name, value)) return {};
    return "unknown option -" + name + ", or a value it does not take ('" + value + "')";
  }
  if (std::find(kActing.begin(), kActing.end(), name) != kActing.end()) return {};
  // The bit rates go to the generic sets, which say whether the value took.
  if ((name == "b" || name == "vb" || name == "ab") && !SetGenericOption(scratch, name, value))
    return "-" + name + " does not take '" + value + "' (bits per second, such as 800k)";
  // Bit rates have already been tried on the generic sets above, because their handler only warns
  // and never reports a rejected value.
  try {
    NoActions actions;
    // Every other listed option runs its real handler on the scratch settings.
    found->apply(scratch, actions, name, value);
  } catch (const std::exception& e) {
    return "-" + name + " " + value + ": " + e.what();
  }
  return {};
}

}  // namespace quadrel
