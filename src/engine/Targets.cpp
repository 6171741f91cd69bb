// VCD, SVCD, DVD and DV targets: codecs, sizes, rates and mux settings of each disc
// format, in PAL or NTSC flavour.
#include <cmath>
#include <string>

#include "engine/FFmpegException.h"
#include "engine/GenericOptions.h"
#include "engine/OptionSupport.h"
#include "engine/OptionTable.h"
#include "engine/support/FFLogger.h"

namespace quadrel {

namespace {

enum class Norm { Pal, Ntsc, Film, Unknown };

// Takes the frame rate times 1000; 23976 counts as NTSC, and Film is never returned here.
Norm NormOfRate(int64_t rateTimes1000) {
  if (rateTimes1000 == 25000) return Norm::Pal;
  if (rateTimes1000 == 29970 || rateTimes1000 == 23976) return Norm::Ntsc;
  return Norm::Unknown;
}

// The norm of "auto": the pending frame rate, else the first input video stream
// whose rate tells, else the default word.
Norm GuessNorm(const TaskSettings& settings, const TaskOptionActions& actions, const std::string& defaultNorm) {
  const AVRational rate = settings.pending.frameRate;
  Norm norm = Norm::Unknown;
  if (rate.num != 0 || rate.den != 0) {  // {0, 0} is "not set": the inputs decide
    if (rate.den == 0) throw FFmpegException("frame_rate is invalid.");
    // Example: 30000/1001 gives 29970.03, rounded to 29970, which is Ntsc.
    norm = NormOfRate(std::llround(rate.num * 1000.0 / rate.den));
  }
  if (norm == Norm::Unknown) {
    for (const AVRational& streamRate : actions.InputVideoFrameRates()) {
      if (streamRate.num <= 0 || streamRate.den <= 0) continue;
      // Integer division truncates: 30000/1001 gives 29970.
      norm = NormOfRate(static_cast<int64_t>(streamRate.num) * 1000 / streamRate.den);
      if (norm != Norm::Unknown) break;
    }
  }
  // Any default word other than "film" or "ntsc" gives PAL.
  if (norm == Norm::Unknown) norm = defaultNorm == "film" ? Norm::Film : defaultNorm == "ntsc" ? Norm::Ntsc : Norm::Pal;
  return norm;
}

void AssumeAspect(TaskSettings& settings, TaskOptionActions& actions, const char* aspect) {
  // A nonzero aspect already pending is kept.
  if (settings.pending.frameAspectRatio != 0) return;
  FFLog(llInfo, std::string("Assuming ") + aspect + " for aspect ratio");
  SetOption(settings, actions, "aspect", aspect);
}

void AtLeastStereo(TaskSettings& settings) {
  // Only mono is raised; any other channel count stays.
  if (settings.pending.audioChannels == 1) settings.pending.audioChannels = 2;
}

}  // namespace

void ApplyTarget(TaskSettings& settings, TaskOptionActions& actions, const std::string& type, const std::string& normWord,
                 const std::string& defaultNorm) {
  // Any other word, "auto" included, leads to guessing.
  Norm norm = normWord == "pal" ? Norm::Pal : normWord == "ntsc" ? Norm::Ntsc : normWord == "film" ? Norm::Film
                                                                                                    : Norm::Unknown;
  if (norm == Norm::Unknown) {
    norm = GuessNorm(settings, actions, defaultNorm);
    if (settings.task.verbosity > 0)
      FFLog(llVerbose, std::string("Assuming ") + (norm == Norm::Pal ? "PAL" : "NTSC") + " for target.");
  }
  // Film is not PAL, so it takes the NTSC sizes and group of pictures size 18.
  const bool pal = norm == Norm::Pal;
  const char* rate = norm == Norm::Pal ? "25" : norm == Norm::Ntsc ? "30000/1001" : "24000/1001";
  // Each value goes through SetOption, as if the user had given that option, and so lands in the
  // pending settings.
  auto set = [&](const char* name, const std::string& value) { SetOption(settings, actions, name, value); };
  PendingSettings& p = settings.pending;

  if (type == "vcd") {
    set("vcodec", "mpeg1video");
    set("acodec", "mp2");
    set("f", "vcd");
    set("s", pal ? "352x288" : "352x240");
    set("r", rate);
    set("g", pal ? "15" : "18");
    set("b", "1150000");
    set("maxrate", "1150000");
    set("minrate", "1150000");
    set("bufsize", "327680");
    set("ab", "224000");
    // Sample rate and channels are written straight into the pending settings rather than through
    // options.
    p.audioSampleRate = 44100;
    p.audioChannels = 2;
    set("packetsize", "2324");
    set("muxrate", "1411200");
    p.muxPreload = 0.44f;
    AssumeAspect(settings, actions, "4:3");
  } else if (type == "svcd") {
    set("vcodec", "mpeg2video");
    set("acodec", "mp2");
    set("f", "svcd");
    set("s", pal ? "480x576" : "480x480");
    set("r", rate);
    set("g", pal ? "15" : "18");
    set("b", "2040000");
    set("maxrate", "2516000");
    set("minrate", "0");
    set("bufsize", "1835008");
    // a switch of the MPEG-2 encoder
    set("scan_offset", "1");
    set("ab", "224000");
    p.audioSampleRate = 44100;
    set("packetsize", "2324");
    // SVCD and DVD keep a channel count above one; VCD and DV force exactly 2.
    AtLeastStereo(settings);
    AssumeAspect(settings, actions, "4:3");
  } else if (type == "dvd") {
    set("vcodec", "mpeg2video");
    set("acodec", "ac3");
    set("f", "dvd");
    set("s", pal ? "720x576" : "720x480");
    set("r", rate);
    set("g", pal ? "15" : "18");
    set("b", "6000000");
    set("maxrate", "9000000");
    set("minrate", "0");
    set("bufsize", "1835008");
    set("packetsize", "2048");
    set("muxrate", "10080000");
    set("ab", "448000");
    p.audioSampleRate = 48000;
    AtLeastStereo(settings);
    AssumeAspect(settings, actions, "16:9");
  } else if (type == "dv" || type == "dv50") {
    set("f", "dv");
    set("s", pal ? "720x576" : "720x480");
    set("pix_fmt", type == "dv50" ? "yuv422p" : pal ? "yuv420p" : "yuv411p");
    set("r", rate);
    p.audioSampleRate = 48000;
    p.audioChannels = 2;
  } else {
    // Options set earlier stay unchanged, because none are set before a type matches.
    throw FFmpegException("Unknown target type");
  }
}

}  // namespace quadrel
