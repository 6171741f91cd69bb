// What quadrel-cli convert leaves behind when something is off: a damaged
// settings file, a trim past the end, an interrupt, pixels that are not square,
// picture options on sound, a 10-bit source. No false "ok", no stray files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "BatchFixture.h"
#include "catalogue/FormatCatalogue.h"

namespace quadrel {
namespace {

using namespace std::chrono_literals;
using test::CliRun;
using test::Convert;
using test::FilesIn;
using testing::HasSubstr;

// Adds nothing to test::BatchTest; it only groups the conversion tests below under one name.
class ConvertOutputs : public test::BatchTest {};

// Drops one section from an INI file.
void RemoveSection(const std::string& file, const std::string& section) {
  std::ifstream in(file);
  std::ostringstream kept;
  bool skipping = false;
  for (std::string line; std::getline(in, line);) {
    // Only a header line changes the mode: skipping turns on at the exact header "[section]" and
    // off at any other header. So the named section, header included, is dropped, and lines before
    // the first header are kept. A header with spaces around the name does not match.
    if (!line.empty() && line[0] == '[') skipping = line == "[" + section + "]";
    if (!skipping) kept << line << '\n';
  }
  // The input is closed before the same path is reopened for writing, which truncates it, so the
  // whole file has been read into kept first.
  in.close();
  std::ofstream(file) << kept.str();
}

TEST_F(ConvertOutputs, AMissingOrUnreadableFormatSectionConvertsWithTheShippedDefaults) {
  const std::string clip = test::ShortClip("short.avi", 1.2);
  const struct {
    int code;
    const char* ext;
    const char* videoCodec;  // empty: no video
    const char* audioCodec;
  } formats[] = {{203, ".mp4", "H.264", "AAC"}, {304, ".wav", "", "PCM"}};
  for (const bool unwritableFolder : {true, false}) {
    for (const auto& f : formats) {
      SCOPED_TRACE(std::string(unwritableFolder ? "config folder /proc/nope, " : "section missing, ") +
                   std::to_string(f.code));
      test::ScratchDir out;
      std::optional<test::ScopedEnv> config;
      // Each pass loses the format's settings in one of two ways: the config folder points under
      // /proc, or the format's section is cut from the settings file.
      if (unwritableFolder) config.emplace("QUADREL_CONFIG_DIR", "/proc/nope");
      else RemoveSection(Global().SettingsFile(), FormatSection(f.code));
      const CliRun run = Convert({"--format", std::to_string(f.code), "--out", out.Path().string(), "--quiet", clip});
      ASSERT_EQ(run.status, 0) << run.err;
      // The output name is the source stem plus "_(new)" plus the format's extension, so short.avi
      // with 203 gives short_(new).mp4.
      const test::OutputFacts facts = test::ProbeOutput(out.File(std::string("short_(new)") + f.ext));
      ASSERT_TRUE(facts.opened);
      // For 203 there must be a video stream, and for 304 there must be none.
      EXPECT_EQ(facts.videoStreams > 0, *f.videoCodec != 0);
      // HasSubstr with an empty string matches any text, so for 304 this check always passes.
      EXPECT_THAT(facts.videoCodec, HasSubstr(f.videoCodec));
      EXPECT_THAT(facts.audioCodec, HasSubstr(f.audioCodec));
    }
  }
}

TEST_F(ConvertOutputs, ATrimThatStartsPastTheEndFailsAndWritesNothing) {
  const std::string clip = test::ShortClip("three.avi", 3);
  // Against a 3-second clip, each trim begins after the end: 10, 3.5 just past it, and 12 in the
  // two-value form.
  for (const char* trim : {"10", "3.5", "12,1"}) {
    const CliRun run = Convert({"--format", "204", "--out", OutDir(), "--trim", trim, clip});
    EXPECT_EQ(run.status, 1) << trim;
    EXPECT_THAT(run.err, HasSubstr("after the end of the source")) << trim;
    EXPECT_THAT(run.out, HasSubstr("failed")) << trim;
    // A failed job must leave OutDir empty, with no partial file.
    EXPECT_TRUE(FilesIn(OutDir()).empty()) << trim;
  }
}

TEST_F(ConvertOutputs, AStopSignalEndsTheBatchWith130AndLeavesNoFile) {
  const std::string longClip = test::ShortClip("long.avi", 30);
  const std::string next = test::ShortClip("a.avi", 1);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    test::ScratchDir out;
    // A signal that came too late must not end the test program.
    auto previous = std::signal(signal, SIG_IGN);
    std::atomic<bool> done{false};
    // Polls every 5 ms, up to 2000 times (about 10 s), for the first job's output to have bytes,
    // then raises the signal in this process.
    std::thread interrupter([&] {
      // Once the first job writes, the batch is running.
      for (int i = 0; i < 2000 && !done; ++i) {
        std::error_code ec;
        // The !ec test is needed because file_size with an error code returns
        // static_cast<uintmax_t>(-1) for a missing file, which is greater than 0.
        if (std::filesystem::file_size(out.File("long_(new).avi"), ec) > 0 && !ec) {
          std::raise(signal);
          return;
        }
        std::this_thread::sleep_for(5ms);
      }
    });
    const CliRun run = Convert({"--format", "204", "--out", out.Path().string(), longClip, next});
    // This stops the poller if Convert returned before the file appeared. join comes before the
    // old handler is restored, so a late raise still meets SIG_IGN.
    done = true;
    interrupter.join();
    std::signal(signal, previous);
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_THAT(run.out, HasSubstr("stopped"));
    // Neither the partial long_(new).avi nor any output for a.avi may remain.
    EXPECT_TRUE(FilesIn(out.Path().string()).empty());
  }
}

TEST_F(ConvertOutputs, PicturesKeepTheirShapeOnScreen) {
  // 720x576 with pixels of 16:15 is 4:3 on screen.
  const std::string clip = test::MediaFile("clip_mpeg2_sar16x15.mpg");
  for (const TCatalogueEntry& e : CatalogueEntries()) {
    if (e.code >= 300) continue;  // sound only
    SCOPED_TRACE(e.code);
    test::ScratchDir out;
    const CliRun run = Convert({"--format", std::to_string(e.code), "--out", out.Path().string(), "--quiet",
                                "--trim", "0,1", clip});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> files = FilesIn(out.Path().string());
    ASSERT_EQ(files.size(), 1u);
    const test::OutputFacts facts = test::ProbeOutput(out.File(files[0]));
    // 4/3 is about 1.333, so results from 1.313 to 1.353 pass. Treating the 720x576 pixels as
    // square gives 1.25, which fails.
    EXPECT_NEAR(facts.displayAspect, 4.0 / 3.0, 0.02) << facts.width << "x" << facts.height;
  }
}

TEST_F(ConvertOutputs, PictureOptionsAreIgnoredWithANoteForSoundOnlyJobs) {
  const std::string clip = test::ShortClip("short.avi", 1.2);
  const std::string sound = test::MediaFile("audio_stereo.mp3");
  for (const char* format : {"204", "300"}) {
    test::ScratchDir out;
    // The crop goes to both jobs, including the mp3 that has no pictures.
    const CliRun run = Convert({"--format", format, "--out", out.Path().string(), "--crop", "20,20,40,40", clip, sound});
    EXPECT_EQ(run.status, 0) << format << ": " << run.err;
    EXPECT_THAT(run.err, HasSubstr("Note: " + sound + " has no pictures")) << format;
    // Both jobs still write a file, with either format.
    EXPECT_EQ(FilesIn(out.Path().string()).size(), 2u) << format;
  }
}

TEST_F(ConvertOutputs, HighBitDepthSourcesGiveOutputsEveryPlayerReads) {
  const std::string clip = test::MediaFile("clip_10bit.mkv");
  for (const char* format : {"203", "101", "100", "207"}) {
    test::ScratchDir out;
    const CliRun run = Convert({"--format", format, "--out", out.Path().string(), "--quiet", clip});
    ASSERT_EQ(run.status, 0) << format << ": " << run.err;
    const std::vector<std::string> files = FilesIn(out.Path().string());
    ASSERT_EQ(files.size(), 1u);
    // Each format must bring the 10-bit source down to 8-bit 4:2:0.
    EXPECT_EQ(test::ProbeOutput(out.File(files[0])).pixelFormat, AV_PIX_FMT_YUV420P) << format;
  }
}

}  // namespace
}  // namespace quadrel
