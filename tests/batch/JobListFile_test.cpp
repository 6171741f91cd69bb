// The job list file: a whole list (layers, odd file names, results) comes back
// exactly; damaged files are set aside with one message; jobs cut short by a
// crash come back as interrupted without their partial output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "batch/JobListFile.h"
#include "batch/JobListKeeper.h"
#include "common/MessagesDouble.h"
#include "common/TestMedia.h"

namespace quadrel {
namespace {

using testing::HasSubstr;

std::string Read(const std::string& file) {
  // Binary mode keeps the bytes unchanged, so names that are not UTF-8 compare exactly.
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary ofstream truncates the file and closes it at the end of the statement.
void Write(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Builds two jobs. The first sets only source, destination, duration and trimmed length. The
// second fills trims, crops, colours, two layers, a result and an output file. Selected is 1, the
// second job.
SavedJobList ListWithEverything() {
  SavedJobList list;
  SavedJob plain;
  plain.Record.SourceFile = "/media/clip ünïcødé 日本.avi";
  plain.Record.DestFile = "/out/clip_(new)_ipod.mp4";
  plain.Record.DurationSec = 61;
  plain.TrimmedLength = "61";
  list.Jobs.push_back(plain);

  SavedJob edited;
  TlvFilesRecord& r = edited.Record;
  r.AddIndex = 3;
  // These raw bytes must survive the round trip unchanged, which is checked on their own at 352.
  r.SourceFile = std::string("/media/latin1-\xE9t\xE9.mpg");  // not UTF-8
  r.DestFile = "/out/x_(new_2)_ipod.mp4";
  r.DurationSec = 125;
  r.TrimStart = 10000000;
  r.TrimDuration = 60500000;
  r.ZoomMode = "pan";
  r.CropTop = 8, r.CropLeft = 4, r.CropBottom = 2, r.CropRight = 6;
  r.ViewCropUp = 3, r.ViewCropLeft = 1, r.ViewCropDown = 2, r.ViewCropRight = 5;
  r.Brightness = 300, r.Contrast = -20, r.Saturation = 100, r.Exposure = 40;
  r.ProcessText = true;
  TWmRec text;
  text.Text = "© Ünïcode \"quoted\"";
  text.Font = {"DejaVu Sans", 14, fsBold | fsItalic, 0x0000FF};
  text.TextLeft = 10, text.TextTop = 20, text.TextWidth = 200, text.TextHeight = 30;
  text.TextOpacity = 128, text.BackColor = 0xFF000005, text.HasBackColor = true;
  text.StartTime = 2, text.EndTime = 9;
  TWmRec image;
  image.Kind = 1;
  image.ImageFile = "/pics/logo.bmp";
  image.ImageLeft = -5, image.ImageTop = 7, image.ImageWidth = 100, image.ImageHeight = 50, image.ImageOpacity = 64;
  r.Layers = {text, image};
  edited.Checked = false;
  edited.TrimmedLength = "60";
  edited.Progress = "100% !";
  edited.Result = {JobOutcome::DoneWithWarnings, {"source without sound"}, "", 60.48};
  edited.OutputFile = "/out/x_(new_2).mp4";
  list.Jobs.push_back(edited);
  list.Selected = 1;
  return list;
}

TEST(JobListFile, AWholeListComesBackExactly) {
  test::ScratchDir dir;
  const std::string file = dir.File("joblist.json");
  const SavedJobList list = ListWithEverything();
  // The list is written through the same atomic writer that the keeper uses.
  ASSERT_TRUE(WriteFileAtomically(file, JobListToJson(list)));
  EXPECT_THAT(Read(file), HasSubstr("\"version\": 1"));
  const LoadedJobList loaded = LoadJobListFile(file);
  EXPECT_FALSE(loaded.Damaged);
  EXPECT_EQ(loaded.List, list);
  EXPECT_EQ(loaded.List.Jobs[1].Record.SourceFile, list.Jobs[1].Record.SourceFile);
  // The atomic write must not leave its ".new" temporary behind.
  EXPECT_FALSE(std::filesystem::exists(file + ".new"));
}

TEST(JobListFile, DamagedFilesAreSetAsideAndGiveAnEmptyList) {
  const std::string whole = JobListToJson(ListWithEverything());
  std::string newer = whole;
  // "\"version\": 1" is exactly 12 characters, so the replace swaps only that key and value.
  newer.replace(newer.find("\"version\": 1"), 12, "\"version\": 9");
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"cut in half", whole.substr(0, whole.size() / 2)},
      {"not JSON", "this is not a list"},
      {"empty", ""},
      {"another JSON", "{\"jobs\": []}"},
      {"a later version", newer},
      {"wrong type", R"({"kind": "varnel-quadrel job list", "version": 1, "jobs": [{"source": 5}]})"},
      {"unknown result", R"({"kind": "varnel-quadrel job list", "version": 1,
                            "jobs": [{"source": "/a.avi", "result": {"outcome": "exploded"}}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir;
    const std::string file = dir.File("joblist.json");
    Write(file, c.text);
    // An older ".damaged" file already exists, so the set-aside name moves on to ".damaged-1"
    // instead of overwriting it.
    Write(dir.File("joblist.json.damaged"), "an older damaged file");
    const LoadedJobList loaded = LoadJobListFile(file);
    EXPECT_TRUE(loaded.Damaged);
    EXPECT_TRUE(loaded.List.Jobs.empty());
    EXPECT_EQ(loaded.SetAside, file + ".damaged-1");
    EXPECT_EQ(Read(loaded.SetAside), c.text);
    // The damaged file is moved away, not copied, so the next load sees a missing file.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_THAT(DamagedListText(loaded), HasSubstr("set aside as " + file + ".damaged-1"));
  }
}

TEST(JobListFile, AMissingFileIsAnEmptyListAndALeftoverNewFileGoes) {
  test::ScratchDir dir;
  const std::string file = dir.File("joblist.json");
  // A leftover ".new" file from a write cut short is deleted and not read as the list.
  Write(file + ".new", "half a wri");
  const LoadedJobList loaded = LoadJobListFile(file);
  EXPECT_FALSE(loaded.Damaged);
  EXPECT_TRUE(loaded.List.Jobs.empty());
  EXPECT_FALSE(std::filesystem::exists(file + ".new"));
  // The write returns false when the folder does not exist.
  EXPECT_FALSE(WriteFileAtomically(dir.File("no/such/folder/joblist.json"), "x"));
}

class Keeper : public testing::Test {
 protected:
  test::ScratchDir dir_;
  // Members are initialized in declaration order, so dir_ exists before file_ asks it for a path.
  std::string file_ = dir_.File("joblist.json");
  test::MessagesDouble messages_;
  static TlvFilesRecord Job(const std::string& source) {
    TlvFilesRecord r;
    r.SourceFile = source;
    r.DurationSec = 5;
    return r;
  }
  // Reads the file back fresh on each call. A missing or damaged file gives an empty list.
  SavedJobList OnDisk() { return LoadJobListFile(file_).List; }
};

TEST_F(Keeper, EveryChangeIsSavedAtOnce) {
  JobList list;
  JobListKeeper keeper(list, file_);
  // Restore runs before any edit, so the keeper is watching the list from the start.
  keeper.Restore();
  list.Append(Job("/a.avi"), 5000000);
  list.Append(Job("/b.avi"), 5000000);
  // Append saves at once, with no explicit save call.
  ASSERT_EQ(OnDisk().Jobs.size(), 2u);
  list.SetChecked(0, false);
  EXPECT_FALSE(OnDisk().Jobs[0].Checked);
  list.Record(1).Layers.push_back(TWmRec{});
  list.Record(1).Layers.back().Text = "new layer";
  // An edit made through Record() is written only by SaveIfChanged. It returns true here, and
  // false on the second call because nothing changed in between.
  EXPECT_TRUE(keeper.SaveIfChanged());
  EXPECT_FALSE(keeper.SaveIfChanged());
  EXPECT_EQ(OnDisk().Jobs[1].Record.Layers.at(0).Text, "new layer");
  keeper.SetResult(1, {JobOutcome::Failed, {}, "the output has no sound", -1}, "/out/b.mp4");
  EXPECT_EQ(OnDisk().Jobs[1].Result.Reason, "the output has no sound");
  list.Select(0);
  // Removes row 0, the selected row, so b and its Failed result stay.
  list.Remove();
  ASSERT_EQ(OnDisk().Jobs.size(), 1u);
  EXPECT_EQ(OnDisk().Jobs[0].Result.Outcome, JobOutcome::Failed);
  list.Clear();
  EXPECT_TRUE(OnDisk().Jobs.empty());
}

TEST_F(Keeper, RestoresTheListWithResultsAndMarksCutShortJobs) {
  const std::string partial = dir_.File("b_(new).mp4");
  Write(partial, "half an output");
  SavedJobList saved;
  saved.Jobs.resize(3);
  saved.Jobs[0].Record = Job("/a.avi");
  saved.Jobs[0].Progress = "100%";
  saved.Jobs[0].Result = {JobOutcome::Done, {}, "", 5};
  saved.Jobs[1].Record = Job("/b.avi");
  saved.Jobs[1].Progress = "40%";
  saved.Jobs[1].Result.Outcome = JobOutcome::Converting;
  saved.Jobs[1].OutputFile = partial;
  saved.Jobs[2].Record = Job("/c.avi");
  saved.Jobs[2].Checked = false;
  saved.Selected = 2;
  ASSERT_TRUE(WriteFileAtomically(file_, JobListToJson(saved)));

  JobList list;
  JobListKeeper keeper(list, file_);
  keeper.Restore();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.CellText(0, colProgress), "100%");
  EXPECT_EQ(keeper.Result(0).Outcome, JobOutcome::Done);
  // A job saved as Converting comes back as interrupted, its partial output is deleted, and the
  // file on disk is rewritten with Interrupted (466).
  EXPECT_EQ(list.CellText(1, colProgress), "interrupted");
  EXPECT_EQ(keeper.Result(1).Outcome, JobOutcome::Interrupted);
  EXPECT_FALSE(std::filesystem::exists(partial));
  EXPECT_FALSE(list.Checked(2));
  EXPECT_EQ(list.Selected(), 2);
  EXPECT_EQ(OnDisk().Jobs[1].Result.Outcome, JobOutcome::Interrupted);
  EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(Keeper, ADamagedFileGivesOneMessageAndAnEmptyList) {
  // The text stops inside the jobs array, so it cannot be parsed.
  Write(file_, "{\"kind\": \"varnel-quadrel job list\", \"version\": 1, \"jobs\": [");
  JobList list;
  JobListKeeper keeper(list, file_);
  keeper.Restore();
  EXPECT_EQ(list.Count(), 0);
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_THAT(messages_.Shown()[0].text, HasSubstr("joblist.json.damaged"));
  // No older set-aside file exists here, so the plain ".damaged" name is used, not ".damaged-1".
  EXPECT_TRUE(std::filesystem::exists(file_ + ".damaged"));
  // After the damaged file is set aside, new changes are saved to the usual file again.
  list.Append(Job("/a.avi"), 1);
  EXPECT_EQ(OnDisk().Jobs.size(), 1u);
}

}  // namespace
}  // namespace quadrel
