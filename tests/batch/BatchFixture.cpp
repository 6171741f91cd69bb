/*
 * Helpers for the batch tests: they make short clips with the ffmpeg command-line tool, probe
 * outputs with the program's own probe, run the convert command in-process, list folders, and
 * prepare a BatchTest. All clips share one scratch folder for the whole run, and ShortClip
 * remembers each name under a mutex so a clip is made only once. SetUp must set the config
 * variable before starting the core, then open the settings file the core names and point the
 * output folder at the scratch folder.
 */
#include "BatchFixture.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <algorithm>

#include "app/Startup.h"
#include "batch/AddFiles.h"
#include "cli/Commands.h"
#include "engine/FFmpegEngine.h"
#include "probe/AVProbe.h"

namespace quadrel::test {

bool RunFfmpeg(const std::string& arguments) {
  // -y overwrites an existing output, -nostdin keeps the tool from reading the terminal, and only
  // errors are printed; a result of 0 from std::system counts as success.
  const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y " + arguments;
  return std::system(command.c_str()) == 0;
}

namespace {

const std::filesystem::path& ClipFolder() {
  // This static is created on the first call and shared by every clip.
  static ScratchDir folder;  // removed when the test program ends
  return folder.Path();
}

}  // namespace

std::string ShortClip(const std::string& name, double seconds) {
  static std::mutex lock;
  static std::map<std::string, std::string> made;
  // The lock makes the lookup and the creation one step, so two callers asking for the same name
  // do not both run ffmpeg.
  std::lock_guard<std::mutex> guard(lock);
  // The cache is keyed by name alone, so a later call with a different length still gets the first
  // clip.
  if (auto it = made.find(name); it != made.end()) return it->second;
  const std::string path = (ClipFolder() / name).string();
  const std::string length = std::to_string(seconds);
  EXPECT_TRUE(RunFfmpeg("-f lavfi -i testsrc2=size=320x240:rate=25:duration=" + length +
                        " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + length +
                        " -ac 2 -c:v mpeg4 -q:v 5 -c:a libmp3lame -b:a 96k '" + path + "'"));
  // A failed run is reported through EXPECT_TRUE, but its path is still cached and returned.
  made[name] = path;
  return path;
}

std::string ClipWithoutDuration() {
  const std::string path = (ClipFolder() / "raw.h264").string();
  // The file is made only if it is not already on disk; there is no lock here.
  if (!std::filesystem::exists(path))
    EXPECT_TRUE(RunFfmpeg("-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 -c:v libx264 -preset ultrafast "
                          "-pix_fmt yuv420p -f h264 '" + path + "'"));
  return path;
}

OutputFacts ProbeOutput(const std::string& file) {
  OutputFacts facts;
  // The static loads the libraries once per program, and each call checks that result again.
  static const bool loaded = TFFmpegEngine().LoadLibraries(MediaLibraryFolder());
  EXPECT_TRUE(loaded);
  TAVProbe probe;
  // A file that will not open returns facts with opened false and every other field at its
  // default.
  if (!probe.LoadFile(file)) return facts;
  facts.opened = true;
  facts.videoStreams = probe.VideoStreamCount();
  facts.audioStreams = probe.AudioStreamCount();
  TFileStreamInfo info;
  // The duration is in microseconds: 8000000 becomes 8.0 seconds, and a missing or zero duration
  // leaves seconds at -1.
  if (probe.GetFileStreamInfo(info) && info.Duration > 0) facts.seconds = info.Duration / 1e6;
  TVideoStreamInfo video;
  if (facts.videoStreams > 0 && probe.GetVideoStreamInfo(-1, video)) {
    facts.width = video.Width;
    facts.height = video.Height;
    facts.videoCodec = video.CodecName;
    facts.pixelFormat = video.PixelFormat;
    // Without a display aspect from the stream, width over height is used: 320x240 gives about
    // 1.333.
    facts.displayAspect = video.DisplayAspectRatio > 0 ? video.DisplayAspectRatio : 1.0 * video.Width / video.Height;
  }
  TAudioStreamInfo audio;
  if (facts.audioStreams > 0 && probe.GetAudioStreamInfo(-1, audio)) facts.audioCodec = audio.CodecName;
  return facts;
}

CliRun Convert(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = cli::RunConvertCommand(args, out, err);
  return {status, out.str(), err.str()};
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // directory_iterator gives no set order, so the names are sorted to make comparisons stable.
  std::sort(names.begin(), names.end());
  return names;
}

void BatchTest::SetUp() {
  // The variable must be set before StartApplicationCore, which takes the config folder from it.
  env_.emplace("QUADREL_CONFIG_DIR", config_.Path().string());
  global_ = StartApplicationCore();
  settings_ = std::make_unique<SettingsStore>(global_.SettingsFile());
  // Outputs go to this test's scratch folder instead of the default under the profile.
  settings_->SetOutPutDir(OutDir());
}

}  // namespace quadrel::test
