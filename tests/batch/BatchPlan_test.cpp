// The batch plan: destinations, options and problems of each checked job, worked
// out from the jobs, their sources' facts and the format without touching a file.
#include "batch/BatchPlan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace quadrel {
namespace {

using testing::ElementsAreArray;

using Keys = std::map<std::string, std::string>;

// Turns a key map into a SectionReader that returns the caller's default for a missing key; the
// map is captured by copy, so the reader outlives its argument.
SectionReader ReaderOf(const Keys& keys) {
  return [keys](const std::string& key, const std::string& def) {
    auto it = keys.find(key);
    return it == keys.end() ? def : it->second;
  };
}

// The volume is stored as text; the "loud" variant further down shows that a value that cannot be
// read as a number stops the plan.
const Keys kVideo{{"paraVideoEncoder", "mpeg4"}, {"paraVideoSize", "320x240"}, {"paraAudioEncoder", "mp3"},
                  {"paraVolume", "256"}};
const Keys kSound{{"paraAudioEncoder", "mp3"}, {"paraVolume", "256"}};

// Facts for a readable source with sound and a picture; passing 0 seconds gives a duration of 0,
// which the trim cases treat as an unknown length.
SourceFacts Video(int width, int height, int64_t seconds = 3) {
  SourceFacts facts;
  facts.Known = true;
  facts.DurationUs = seconds * 1000000;
  facts.HasAudio = true;
  facts.Picture = {true, width, height, 800000};
  return facts;
}

// Starts from Video to keep Known, the duration and the sound, then clears the picture so the
// source has no video.
SourceFacts SoundOnly(int64_t seconds = 3) {
  SourceFacts facts = Video(0, 0, seconds);
  facts.Picture = {};
  return facts;
}

PlanSource Source(int row, const std::string& file, const SourceFacts& facts) {
  PlanSource s;
  s.Row = row;
  s.Job.SourceFile = file;
  s.Facts = facts;
  return s;
}

// The first reader holds only the Format key and the second holds the settings; every plan writes
// to "/out" with the "lbox" zoom unless a test changes it.
PlanFormat Format(const Keys& settings, const std::string& ext = "avi") {
  PlanFormat f;
  f.Code = 204;
  f.FileExt = ext;
  f.Sections = {ReaderOf({{"Format", "avi"}}), ReaderOf(settings)};
  f.ZoomMode = "lbox";
  f.OutputFolder = "/out";
  return f;
}

// The first callback always returns true, and the second reports a path as taken only when it is
// in the set, so planning never touches a file.
BatchPlan Plan(const std::vector<PlanSource>& sources, const PlanFormat& format, std::set<std::string> taken = {}) {
  return PlanBatch(sources, format, [] { return true; },
                   [taken](const std::string& path) { return taken.count(path) > 0; });
}

TEST(BatchPlan, DestinationsAreNewNamesInTheOutputFolder) {
  const struct {
    const char* what;
    std::vector<std::string> sources;
    std::set<std::string> taken;
    std::vector<std::string> dests;
  } cases[] = {
      {"one source", {"/a/clip.mp4"}, {}, {"/out/clip_(new).avi"}},
      {"an earlier output is kept", {"/a/clip.mp4"}, {"/out/clip_(new).avi"}, {"/out/clip_(new_1).avi"}},
      {"same names from two folders",
       {"/a/clip.mp4", "/b/clip.mov"},
       {"/out/clip_(new).avi"},
       {"/out/clip_(new_1).avi", "/out/clip_(new_2).avi"}},
      {"non-Latin names", {"/a/日本 ü.mkv"}, {}, {"/out/日本 ü_(new).avi"}},
  };
  // Rows are numbered from 0; when "_(new)" is taken the names go on as "_(new_1)", "_(new_2)", so
  // names chosen earlier in the same plan also count as taken.
  for (const auto& c : cases) {
    std::vector<PlanSource> sources;
    for (std::size_t i = 0; i < c.sources.size(); ++i)
      sources.push_back(Source(static_cast<int>(i), c.sources[i], Video(640, 480)));
    const BatchPlan plan = Plan(sources, Format(kVideo), c.taken);
    std::vector<std::string> dests;
    for (const PlannedJob& job : plan.Jobs) {
      EXPECT_TRUE(job.Runs()) << c.what;
      EXPECT_EQ(job.Output.FileName, job.DestFile) << c.what;
      dests.push_back(job.DestFile);
    }
    EXPECT_THAT(dests, ElementsAreArray(c.dests)) << c.what;
  }
}

TEST(BatchPlan, EachJobCarriesItsRecordIntoTheOptions) {
  PlanSource trimmed = Source(3, "/a/clip.mp4", Video(640, 480));
  // Trim times are in microseconds: the start goes into Input.StartTime and the length into
  // Output.RecordingTime.
  trimmed.Job.TrimStart = 1'000'000;
  trimmed.Job.TrimDuration = 1'500'000;
  trimmed.Job.CropTop = 20;
  trimmed.Job.Brightness = 300;
  PlanFormat format = Format(kVideo);
  format.ZoomMode = "full";
  const BatchPlan plan = Plan({trimmed}, format);
  ASSERT_EQ(plan.Jobs.size(), 1u);
  const PlannedJob& job = plan.Jobs[0];
  EXPECT_EQ(job.Row, 3);
  EXPECT_EQ(job.ZoomMode, "full");
  EXPECT_EQ(job.Input.FileName, "/a/clip.mp4");
  EXPECT_EQ(job.Input.StartTime, 1'000'000);
  EXPECT_EQ(job.Output.RecordingTime, 1'500'000);
  EXPECT_EQ(job.Output.CropTop, 20);
  // The frame size comes from paraVideoSize in the settings section.
  EXPECT_EQ(job.Output.FrameSize, "320x240");
  EXPECT_TRUE(job.Output.CustomHook);
  EXPECT_EQ(plan.OutputFolder, "/out");
  EXPECT_EQ(plan.FormatCode, 204);
}

TEST(BatchPlan, ProblemsKeepAJobFromRunningAndAnOptionErrorEndsThePlan) {
  // A source with a Problem and empty facts stays in the plan as a job that does not run, with no
  // destination and the problem text.
  PlanSource unreadable = Source(0, "/a/gone.mp4", {});
  unreadable.Problem = "No such file or directory";
  Keys badVolume = kVideo;
  badVolume["paraVolume"] = "loud";
  {
    const BatchPlan plan = Plan({unreadable, Source(1, "/a/clip.mp4", Video(640, 480))}, Format(kVideo));
    ASSERT_EQ(plan.Jobs.size(), 2u);
    EXPECT_FALSE(plan.Jobs[0].Runs());
    EXPECT_EQ(plan.Jobs[0].DestFile, "");
    EXPECT_THAT(plan.Jobs[0].Problems, ElementsAreArray({"No such file or directory"}));
    // The unreadable source claims no name, so the next job still gets the plain "_(new)".
    EXPECT_EQ(plan.Jobs[1].DestFile, "/out/clip_(new).avi");  // the name is not taken by the unreadable one
  }
  {
    const BatchPlan plan =
        Plan({Source(0, "/a/x.mp4", Video(640, 480)), Source(1, "/a/y.mp4", Video(640, 480))}, Format(badVolume));
    // With an option error the plan holds a single job even though two sources were given.
    ASSERT_EQ(plan.Jobs.size(), 1u);
    EXPECT_TRUE(plan.Jobs[0].OptionError);
    EXPECT_FALSE(plan.Jobs[0].Runs());
  }
}

TEST(BatchPlan, ASoundFormatNeedsASourceWithSound) {
  SourceFacts silent = Video(640, 480);
  silent.HasAudio = false;
  // The mp3 format here holds only sound, so the silent source gets a problem while the one with
  // sound runs.
  const BatchPlan plan = Plan({Source(0, "/a/silent.mp4", silent), Source(1, "/a/clip.mp4", Video(640, 480))},
                              Format(kSound, "mp3"));
  ASSERT_EQ(plan.Jobs.size(), 2u);
  EXPECT_THAT(plan.Jobs[0].Problems, ElementsAreArray({"the source has no sound, and this format holds only sound"}));
  EXPECT_EQ(plan.Jobs[0].DestFile, "");
  EXPECT_TRUE(plan.Jobs[1].Runs());
  // The same silent source runs under a video format.
  EXPECT_TRUE(Plan({Source(0, "/a/silent.mp4", silent)}, Format(kVideo)).Jobs[0].Runs());
}

TEST(BatchPlan, ATrimPastTheEndIsAProblemAndCropOnSoundIsANote) {
  const struct {
    const char* what;
    SourceFacts facts;
    int64_t trimStart;
    bool crop;
    bool runs;
    std::vector<std::string> notes;
  } cases[] = {
      {"trim inside", Video(640, 480, 3), 2'900'000, false, true, {}},
      {"trim at the end", Video(640, 480, 3), 3'000'000, false, false, {}},
      {"trim past the end", Video(640, 480, 3), 10'000'000, false, false, {}},
      {"length unknown", Video(640, 480, 0), 10'000'000, false, true, {}},
      {"crop on pictures", Video(640, 480), 0, true, true, {}},
      {"crop on sound", SoundOnly(), 0, true, true, {kNoPictureNote}},
  };
  // A trim start of 2.9 s in a 3 s source runs; a start at 3 s or later is a problem that names
  // the length; a length of 0 is not checked. A crop on a source without a picture runs with
  // kNoPictureNote.
  for (const auto& c : cases) {
    PlanSource source = Source(0, "/a/clip.mp4", c.facts);
    source.Job.TrimStart = c.trimStart;
    if (c.crop) source.Job.CropTop = source.Job.CropLeft = 20;
    PlanFormat format = Format(kVideo);
    format.ZoomMode = "full";  // the crop stays in the output record
    const BatchPlan plan = Plan({source}, format);
    ASSERT_EQ(plan.Jobs.size(), 1u) << c.what;
    const PlannedJob& job = plan.Jobs[0];
    EXPECT_EQ(job.Runs(), c.runs) << c.what;
    if (!c.runs) EXPECT_THAT(job.Problems.front(), testing::HasSubstr("after the end of the source (3 s)")) << c.what;
    EXPECT_EQ(job.Notes, c.notes) << c.what;
    // A crop on a picture keeps CropTop at 20, while on a source with no picture the output reads
    // -1.
    if (c.crop && c.runs) EXPECT_EQ(job.Output.CropTop, c.facts.Picture.HasVideo ? 20 : -1) << c.what;
  }
}

}  // namespace
}  // namespace quadrel
