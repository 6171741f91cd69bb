#pragma once
// What the batch tests share: a private config folder with the shipped INI files,
// a scratch output folder, short clips made with the ffmpeg tool, and our probe
// to look at the outputs.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalObject.h"
#include "app/SettingsStore.h"
#include "common/MessagesDouble.h"
#include "common/ScopedEnv.h"
#include "common/TestMedia.h"

namespace quadrel::test {

// Runs the ffmpeg tool (tests only); true when it succeeded.
bool RunFfmpeg(const std::string& arguments);

// A clip of the test pattern with a stereo tone: seconds long, 320x240 at 25 fps,
// MPEG-4 video and MP3 audio in AVI. Made once per name in a folder kept for the run.
std::string ShortClip(const std::string& name, double seconds);
// A raw H.264 stream: its container knows no duration.
std::string ClipWithoutDuration();

struct OutputFacts {
  bool opened = false;
  int videoStreams = 0;
  int audioStreams = 0;
  double seconds = -1;
  int width = 0;
  int height = 0;
  std::string videoCodec;  // the probe's codec texts, "h264(H.264 / ...)"
  std::string audioCodec;
  int pixelFormat = -1;        // AVPixelFormat of the first video stream
  double displayAspect = -1;   // of the first video stream
};
OutputFacts ProbeOutput(const std::string& file);

// quadrel-cli convert, in-process.
struct CliRun {
  int status;
  std::string out, err;
};
CliRun Convert(const std::vector<std::string>& args);
// The names in a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder);

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override;
  std::string OutDir() const { return out_.Path().string(); }
  SettingsStore& Settings() { return *settings_; }
  const TGlobalObject& Global() const { return global_; }

  ScratchDir config_;
  ScratchDir out_;
  std::optional<ScopedEnv> env_;
  TGlobalObject global_;
  std::unique_ptr<SettingsStore> settings_;
  MessagesDouble messages_;
};

}  // namespace quadrel::test
