// What a task does with bad input, bad options, sources named as outputs, stops, and
// failures part way (writes, allocations, hooks, sources that end early): a clear
// message, no crash, no leak, and no output file left behind that holds nothing.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "AllocationFault.h"
#include "MediaCheck.h"
#include "TaskRunner.h"
#include "options_recording_actions.h"
#include "common/TestMedia.h"

namespace quadrel {
namespace {

namespace fs = std::filesystem;

// One refused input: the fixture to open and the reason expected after "<path>: " in the error
// text.
struct BadInputCase {
  const char* fixture;  // "" = a file that does not exist
  const char* reason;
};

class BadInputTest : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInputTest, IsRefusedWithTheFileNameAndTheReason) {
  // A named fixture comes from the media folder; otherwise a name under that folder with no file
  // behind it is used, so that opening it fails.
  const std::string input = *GetParam().fixture ? test::MediaFile(GetParam().fixture)
                                                : (test::MediaDir() / "no_such_clip.avi").string();
  TFFmpeg task;
  EXPECT_FALSE(task.AddInput(input, nullptr));
  // The whole message is the input path, ": " and the reason, e.g. "<media>/not_media.avi: Invalid
  // data found when processing input".
  EXPECT_EQ(task.LastErrorText(), input + ": " + GetParam().reason);
  // A refused input is not kept on the task.
  EXPECT_EQ(task.InputCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputTest,
                         ::testing::Values(BadInputCase{"", "No such file or directory"},
                                           BadInputCase{"not_media.avi", "Invalid data found when processing input"},
                                           BadInputCase{"empty.mp4", "Invalid data found when processing input"},
                                           BadInputCase{"truncated.mp4", "Invalid data found when processing input"}));

TEST(BadInput, ProgramIdZeroMeansNoProgram) {
  const struct {
    int32_t programId;
    bool accepted;
  } cases[] = {{-1, true}, {0, true}, {7, false}};
  for (const auto& c : cases) {
    TInputOptions options;
    options.ProgramID = c.programId;
    TFFmpeg task;
    EXPECT_EQ(task.AddInput(test::MediaFile("clip_h264_aac.mp4"), &options), c.accepted) << c.programId;
    if (!c.accepted) EXPECT_EQ(task.LastErrorText(), "Specified program id not found");
  }
}

TEST(BadInput, TruncatedTailConvertsWhatIsThere) {
  test::ScratchDir dir;
  TOutputOptions options;
  options.VideoCodec = "mpeg4";
  options.AudioCodec = "libmp3lame";
  const auto outcome = test::Convert(test::MediaFile("truncated_tail.avi"), dir.File("out.avi"), options);
  ASSERT_TRUE(outcome.opened) << outcome.openError;
  // The run must still finish, and more than ten video packets must come out.
  EXPECT_TRUE(outcome.finished) << outcome.message;
  const auto facts = test::ReadMediaFacts(dir.File("out.avi"));
  EXPECT_GT(facts.video.packets, 10);
}

// A copy of a fixture the test may try to overwrite.
std::string CopyOfSource(const test::ScratchDir& dir) {
  // The test works on a copy, so a failed protection could only overwrite a scratch file, never
  // the fixture.
  const std::string source = dir.File("source.avi");
  fs::copy_file(test::MediaFile("clip_mpeg4_mp3.avi"), source);
  return source;
}

TEST(SourceProtection, AnOutputNamingTheInputIsRefusedBeforeAnythingIsWritten) {
  test::ScratchDir dir;
  const std::string source = CopyOfSource(dir);
  fs::create_directory(dir.File("sub"));
  // A symbolic link and a hard link give the same file two more names.
  fs::create_symlink(source, dir.File("link.avi"));
  fs::create_hard_link(source, dir.File("hard.avi"));
  const auto size = fs::file_size(source);
  // Five spellings of the one source: its path, a path with a ".." step, the symbolic link, the
  // hard link, and the path with the "file:" prefix; each must be recognized as the input.
  for (const std::string& output :
       {source, dir.File("sub/../source.avi"), dir.File("link.avi"), dir.File("hard.avi"), "file:" + source}) {
    TFFmpeg task;
    ASSERT_TRUE(task.AddInput(source, nullptr)) << task.LastErrorText();
    EXPECT_FALSE(task.AddOutput(output, nullptr)) << output;
    EXPECT_NE(task.LastErrorText().find("is the input file"), std::string::npos) << task.LastErrorText();
    // The refused output is not added to the task.
    EXPECT_EQ(task.OutputCount(), 0);
  }
  // An unchanged size and a file that still opens show nothing was written into the source.
  EXPECT_EQ(fs::file_size(source), size);
  EXPECT_TRUE(test::ReadMediaFacts(source).opened);
}

// One refused output: an instance name, an optional change to the options, the file name and the
// expected opening error.
struct BadOutputCase {
  const char* name;
  std::function<void(TOutputOptions&)> options;
  const char* output;     // relative to a scratch folder
  const char* message;    // "{}" stands for the output path
};

class BadOutputTest : public ::testing::TestWithParam<BadOutputCase> {};

TEST_P(BadOutputTest, IsRefusedAndLeavesNoFile) {
  test::ScratchDir dir;
  const std::string output = dir.File(GetParam().output);
  TOutputOptions options;
  // A case with no options function keeps the default options.
  if (GetParam().options) GetParam().options(options);
  const auto outcome = test::Convert(test::MediaFile("clip_mpeg4_mp3.avi"), output, options);
  std::string expected = GetParam().message;
  // Only the first "{}" is replaced, e.g. "{}: No such file or directory" becomes
  // "<scratch>/missing/out.mp4: No such file or directory".
  if (auto at = expected.find("{}"); at != std::string::npos) expected.replace(at, 2, output);
  EXPECT_FALSE(outcome.opened);
  EXPECT_EQ(outcome.openError, expected);
  // A refused output must not leave a file, not even an empty one.
  EXPECT_FALSE(fs::exists(output));
}

// The last argument names each instance after its case, e.g. Outputs/BadOutputTest.UnknownEncoder.
INSTANTIATE_TEST_SUITE_P(
    Outputs, BadOutputTest,
    ::testing::Values(
        BadOutputCase{"MissingFolder", nullptr, "missing/out.mp4", "{}: No such file or directory"},
        BadOutputCase{"UnknownEncoder", [](TOutputOptions& o) { o.VideoCodec = "nosuchcodec"; }, "out.mp4",
                      "new_video_stream fail: Unknown encoder 'nosuchcodec'"},
        BadOutputCase{"EncoderOfAnotherKind", [](TOutputOptions& o) { o.AudioCodec = "mpeg4"; }, "out.mp4",
                      "new_audio_stream fail: Invalid encoder type 'mpeg4'"},
        BadOutputCase{"UnknownFormat", [](TOutputOptions& o) { o.FileFormat = "nosuchformat"; }, "out.mp4",
                      "Requested output format 'nosuchformat' is not a suitable output format"},
        BadOutputCase{"NoFormatForName", nullptr, "out.nosuchextension",
                      "Unable to find a suitable output format for '{}'"}),
    [](const auto& info) { return std::string(info.param.name); });

// An output refused halfway through its opening (streams made, then one refused, or
// its file not opened) is taken off the task whole: the next output opens and runs.
TEST(BadOutput, ARefusedOutputLeavesTheTaskAsItWas) {
  test::ScratchDir dir;
  TOutputOptions badAudio;
  badAudio.VideoCodec = "mpeg4";
  // A video encoder given as the audio codec: the output is refused after its streams have begun
  // to be made.
  badAudio.AudioCodec = "mpeg4";
  TOutputOptions good;
  good.VideoCodec = "mpeg4";
  good.AudioCodec = "libmp3lame";
  TFFmpeg task;
  ASSERT_TRUE(task.AddInput(test::MediaFile("clip_mpeg4_mp3.avi"), nullptr));
  EXPECT_FALSE(task.AddOutput(dir.File("bad.avi"), &badAudio));
  // Good options but a folder that does not exist, so the file cannot be opened.
  EXPECT_FALSE(task.AddOutput(dir.File("missing/out.avi"), &good));
  // Neither refused output is left on the task.
  EXPECT_EQ(task.OutputCount(), 0);
  ASSERT_TRUE(task.AddOutput(dir.File("good.avi"), &good)) << task.LastErrorText();
  task.Run();
  ASSERT_TRUE(task.Finished()) << task.FailureMessage();
  const auto facts = test::ReadMediaFacts(dir.File("good.avi"));
  EXPECT_EQ(facts.streams, 2);
  EXPECT_EQ(facts.video.codec, "mpeg4");
  EXPECT_EQ(facts.audio.codec, "mp3");
  // Nothing is created for the output refused for its audio codec.
  EXPECT_FALSE(fs::exists(dir.File("bad.avi")));
}

TEST(RunFailure, PreparationErrorsLeaveNoOutputFile) {
  struct Case {
    std::function<void(TFFmpeg&, TOutputOptions&)> setUp;
    const char* message;
  };
  // Each case changes the task or its options before AddInput and AddOutput; all are accepted
  // there and fail only when the task runs.
  const Case cases[] = {
      {[](TFFmpeg&, TOutputOptions& o) {
         o.VideoCodec = "copy";
         o.CustomHook = true;
       },
       "-vcodec copy and CustomHook are incompatible (frames are not decoded)"},
      {[](TFFmpeg& task, TOutputOptions& o) {
         o.VideoCodec = "copy";
         task.SetPreviewFlags(kPreviewBitmapFlag);
       },
       "-vcodec copy and PostHooks are incompatible (frames are not decoded)"},
      {[](TFFmpeg&, TOutputOptions& o) {
         o.AudioCodec = "copy";
         o.Volume = 512;
       },
       "-acodec copy and -vol are incompatible (frames are not decoded)"},
      {[](TFFmpeg&, TOutputOptions& o) { o.VideoCodec = "dvvideo"; },  // DV has no 320x240 profile
       "Error while opening encoder for output stream #0.0 (Video) - maybe incorrect parameters such as bit_rate, "
       "rate, width or height. Please check error log message to find out more detail information."},
  };
  // Every case gets a fresh folder and task, so no output or state carries over between cases.
  for (const Case& c : cases) {
    test::ScratchDir dir;
    const std::string output = dir.File("out.mkv");
    TFFmpeg task;
    TOutputOptions options;
    c.setUp(task, options);
    ASSERT_TRUE(task.AddInput(test::MediaFile("clip_mpeg4_mp3.avi"), nullptr));
    ASSERT_TRUE(task.AddOutput(output, &options)) << task.LastErrorText();
    task.Run();
    EXPECT_TRUE(task.Failed());
    EXPECT_FALSE(task.Finished());
    EXPECT_EQ(task.FailureMessage(), c.message);
    // The failed run must not leave the output behind.
    EXPECT_FALSE(fs::exists(output)) << c.message;
  }
}

TEST(RunFailure, ATaskWithoutOutputEndsAtOnce) {
  TFFmpeg task;
  ASSERT_TRUE(task.AddInput(test::MediaFile("clip_mpeg4_mp3.avi"), nullptr));
  int terminations = 0;
  // Counts calls of the termination event.
  task.OnTerminate = [&](TCustomFFmpeg&) { ++terminations; };
  task.Run();
  EXPECT_EQ(task.FailureMessage(), "At least one output file must be specified");
  // Termination is reported exactly once, even though the run failed before starting.
  EXPECT_TRUE(task.Terminated());
  EXPECT_EQ(terminations, 1);
  // A second Run does nothing, and the event is not raised again.
  task.Run();  // a task runs once
  EXPECT_EQ(terminations, 1);
}

TEST(Stop, AStoppedTaskLeavesAPlayableFile) {
  test::ScratchDir dir;
  const std::string output = dir.File("out.mp4");
  TOutputOptions options;
  options.VideoCodec = "libx264";
  options.AudioCodec = "aac";
  auto task = test::PrepareTask(test::MediaFile("clip_h264_aac.mp4"), output, options);
  ASSERT_TRUE(task);
  task->SetProgressInterval(0);
  int progressCalls = 0;
  task->OnProgress = [&](TCustomFFmpeg& t, const TProgressInfo& info) {
    // Reports with FileIndex below 0 are not counted; a stop is requested from inside the callback
    // on the tenth counted report.
    if (info.FileIndex >= 0 && ++progressCalls == 10) t.RequestStop();
  };
  task->Run();
  // A stopped run is neither finished nor failed.
  EXPECT_FALSE(task->Finished());
  EXPECT_FALSE(task->Failed()) << task->FailureMessage();
  const auto facts = test::ReadMediaFacts(output);
  ASSERT_TRUE(facts.opened) << "the trailer makes the part written playable";
  EXPECT_GT(facts.video.packets, 0);
  // Under 2.9 s shows the run ended before the whole clip was written.
  EXPECT_LT(facts.video.DurationSeconds(), 2.9);
  // The first picture decodes, so the part written is playable and not only a header.
  EXPECT_FALSE(test::DecodePicture(output, 0).bgr.empty());
}

TEST(Stop, AStopBeforeAnyPacketLeavesNoFile) {
  test::ScratchDir dir;
  const std::string output = dir.File("out.mp4");
  auto task = test::PrepareTask(test::MediaFile("clip_h264_aac.mp4"), output);
  ASSERT_TRUE(task);
  // Stop is requested before Run starts, so no packet is written and the output is removed.
  task->RequestStop();
  task->Run();
  EXPECT_FALSE(task->Finished());
  EXPECT_FALSE(fs::exists(output));
}

TEST(Stop, ATaskThatNeverRanLeavesNoFile) {
  test::ScratchDir dir;
  const std::string output = dir.File("out.mp4");
  {
    auto task = test::PrepareTask(test::MediaFile("clip_h264_aac.mp4"), output);
    ASSERT_TRUE(task);
    // After preparation the output already exists; destroying a task that never ran removes it.
    EXPECT_TRUE(fs::exists(output));
  }
  EXPECT_FALSE(fs::exists(output));
}

TEST(Progress, FiguresGrowAndTheFinalReportClosesTheRun) {
  // AVI goes back to its headers at the end: the final size is still the file's.
  for (const auto& [name, audio] : {std::pair{"out.mp4", "aac"}, std::pair{"out.avi", "libmp3lame"}}) {
    SCOPED_TRACE(name);
    test::ScratchDir dir;
    TOutputOptions options;
    options.VideoCodec = "mpeg4";
    options.AudioCodec = audio;
    // Microseconds: 2000000 is 2 s, which the final report gives back as TotalDuration.
    options.RecordingTime = 2000000;
    auto task = test::PrepareTask(test::MediaFile("clip_h264_aac.mp4"), dir.File(name), options);
    ASSERT_TRUE(task);
    task->SetProgressInterval(0);
    std::vector<TProgressInfo> reports;
    task->OnProgress = [&](TCustomFFmpeg&, const TProgressInfo& info) { reports.push_back(info); };
    task->Run();
    ASSERT_TRUE(task->Finished()) << task->FailureMessage();
    ASSERT_GE(reports.size(), 3u);
    // The final report is the one with FileIndex -1.
    EXPECT_EQ(reports.back().FileIndex, -1);
    EXPECT_EQ(reports.back().TotalDuration, 2000000);
    // About 30 pictures per second for 2 s, within one.
    EXPECT_NEAR(reports.back().FrameNumber, 60, 1);
    EXPECT_NEAR(reports.back().CurrentDuration / 1e6, 2.0, 0.1);
    // The final size equals the file's size on disk, including what is written when the file is
    // closed.
    EXPECT_EQ(reports.back().CurrentSize, static_cast<int64_t>(fs::file_size(dir.File(name))));
    for (size_t i = 1; i < reports.size(); ++i) {
      EXPECT_GE(reports[i].FrameNumber, reports[i - 1].FrameNumber);
      EXPECT_GE(reports[i].CurrentSize, reports[i - 1].CurrentSize);
      EXPECT_GE(reports[i].FrameNumber, 1) << "no report before the first picture";
    }
  }
}

}  // namespace
}  // namespace quadrel

namespace quadrel {
namespace {

TEST(BadInput, CorruptPacketsAreSkippedAndTheConversionGoesOn) {
  test::ScratchDir dir;
  const std::string damaged = dir.File("damaged.avi");
  fs::copy_file(test::MediaFile("clip_mpeg4_mp3.avi"), damaged);
  {
    // garbage over a stretch in the middle of the picture data
    std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
    // Junk goes at two fifths and three fifths of the file; in a 300000-byte file that is 120000
    // and 180000, 3000 bytes at each.
    const auto size = fs::file_size(damaged);
    for (auto at : {size * 2 / 5, size * 3 / 5}) {
      file.seekp(static_cast<std::streamoff>(at));
      const std::string junk(3000, '\x5A');
      file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
  }
  TOutputOptions options;
  options.VideoCodec = "mpeg4";
  options.AudioCodec = "libmp3lame";
  // vstats_file asks for a file of per-picture statistics, checked below.
  options.ExtOptions = "vstats_file=" + dir.File("stats.log");
  const auto outcome = test::Convert(damaged, dir.File("out.avi"), options);
  ASSERT_TRUE(outcome.opened) << outcome.openError;
  EXPECT_TRUE(outcome.finished) << outcome.message;
  const auto facts = test::ReadMediaFacts(dir.File("out.avi"));
  EXPECT_GT(facts.video.packets, 60);
  // The duration is still about 3 s: damaged data is skipped rather than ending the run.
  EXPECT_NEAR(facts.video.DurationSeconds(), 3.0, 0.1);
  // one statistics line per encoded picture
  std::ifstream stats(dir.File("stats.log"));
  std::string line;
  int lines = 0;
  while (std::getline(stats, line)) {
    EXPECT_EQ(line.rfind("frame= ", 0), 0u) << line;
    EXPECT_NE(line.find(" type= "), std::string::npos) << line;
    ++lines;
  }
  // One statistics line for each video packet written.
  EXPECT_EQ(lines, facts.video.packets);
}

}  // namespace
}  // namespace quadrel

namespace quadrel {
namespace {

TEST(Limits, TheSizeLimitEndsTheConversionEarly) {
  test::ScratchDir dir;
  TOutputOptions options;
  options.VideoCodec = "mpeg4";
  options.AudioCodec = "aac";
  options.ExtOptions = "fs=40000";  // about a third of the whole clip
  const auto outcome = test::Convert(test::MediaFile("clip_h264_aac.mp4"), dir.File("out.mp4"), options);
  ASSERT_TRUE(outcome.finished) << outcome.openError << outcome.message;
  const auto facts = test::ReadMediaFacts(dir.File("out.mp4"));
  EXPECT_GT(facts.video.packets, 0);
  // Less than 2 s of video shows the run stopped early.
  EXPECT_LT(facts.video.DurationSeconds(), 2.0);
  // The file stays within twice the requested 40000 bytes.
  EXPECT_LT(fs::file_size(dir.File("out.mp4")), 80000u);
}

// Two tasks running at once: every line a task's run writes names the task, but the
// status line, which keeps its fixed form.
TEST(TaskLog, LinesOfARunNameTheirTask) {
  test::ScratchDir dir;
  TOutputOptions options;
  options.VideoCodec = "mpeg4";
  options.DisableAudio = true;
  // The numbers given to the constructors appear as "[task 4] " and "[task 7] " in front of log
  // lines.
  TFFmpeg first(4), second(7);
  ASSERT_TRUE(first.AddInput(test::MediaFile("clip_mpeg4_mp3.avi"), nullptr));
  ASSERT_TRUE(first.AddOutput(dir.File("first.avi"), &options)) << first.LastErrorText();
  // The second task's only input is refused, so it runs with no input and no output.
  ASSERT_TRUE(second.AddInput(test::MediaFile("not_media.avi"), nullptr) == false);
  test::LogCapture log;
  // The first task runs on another thread while the second runs here, so both write into the one
  // capture at the same time.
  std::thread other([&] { first.Run(); });
  second.Run();  // no input: fails at once with its message
  other.join();
  ASSERT_TRUE(first.Finished()) << first.FailureMessage();
  // The second task's failure is logged at llQuiet with its own prefix.
  EXPECT_TRUE(log.Has(llQuiet, "[task 7] At least one output file must be specified"));
  EXPECT_EQ(second.FailureMessage(), "At least one output file must be specified");
  int named = 0;
  for (const TLogLevel level : {llQuiet, llError, llWarning, llInfo, llVerbose})
    for (const std::string& line : log.Lines(level)) {
      // Status lines, which begin with "frame=", are the only lines without a prefix.
      if (line.rfind("frame=", 0) == 0) continue;
      EXPECT_TRUE(line.rfind("[task 4] ", 0) == 0 || line.rfind("[task 7] ", 0) == 0) << line;
      // The comparison adds 1 for each line of the first task; at least one must exist.
      named += line.rfind("[task 4] ", 0) == 0;
    }
  EXPECT_GT(named, 0);
}

TEST(Progress, TheStatusLineCarriesTheQuantizerHistogramAndPsnrWhenAsked) {
  test::ScratchDir dir;
  TOutputOptions options;
  options.VideoCodec = "mpeg4";
  options.DisableAudio = true;
  // One second, so the final status line must report 30 frames.
  options.RecordingTime = 1000000;
  options.ExtOptions = "psnr=1\nqphist=1";
  auto task = test::PrepareTask(test::MediaFile("clip_h264_aac.mp4"), dir.File("out.avi"), options);
  ASSERT_TRUE(task);
  task->SetProgressInterval(0);
  test::LogCapture log;
  task->Run();
  ASSERT_TRUE(task->Finished()) << task->FailureMessage();
  std::string last;
  // Only the last status line is kept: the final report.
  for (const std::string& line : log.Lines(llVerbose))
    if (line.rfind("frame=", 0) == 0) last = line;
  // The final report: 32 hexadecimal digits after "L", then the PSNR of the whole run.
  const std::regex status(R"(frame= *30 fps= *\d+ q=[\d.]+ L[0-9A-F]{32}PSNR=Y:(\d+\.\d\d) U:[\d.]+ V:[\d.]+ \*:[\d.]+ .*)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(last, match, status)) << last;
  EXPECT_GT(std::stod(match[1]), 25.0);
  EXPECT_LT(std::stod(match[1]), 99.0);
}

}  // namespace
}  // namespace quadrel

namespace quadrel {
namespace {

// Every way a task can fail part way, as one table. Each case ends with the task
// finished or failed with a message, no file left that holds nothing, and nothing
// leaked (the sanitizer build checks that when the test ends).

// Writes beyond this many bytes fail ("File too large") while it lives.
class FileSizeLimit {
 public:
  // Saves the file size limit and the SIGXFSZ handler, ignores SIGXFSZ so that going past the
  // limit makes the write fail instead of ending the process, then lowers the soft limit and keeps
  // the hard one.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    signalBefore_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, before_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Puts back the saved limit and handler.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, signalBefore_);
  }
  // Not copyable, so the saved values are put back only once.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*signalBefore_)(int) = SIG_DFL;
};

// The first bytes of a fixture, so that the file ends inside a packet.
std::string CutCopy(const test::ScratchDir& dir, const char* fixture, double share) {
  const std::string source = test::MediaFile(fixture);
  std::ifstream in(source, std::ios::binary);
  // The share of the size, truncated: 0.61 of a 100000-byte file keeps 61000 bytes.
  std::string bytes(static_cast<size_t>(static_cast<double>(fs::file_size(source)) * share), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const std::string copy = dir.File(std::string("cut_") + fixture);
  // The temporary stream is closed at the end of the statement, so the copy is complete when
  // returned.
  std::ofstream(copy, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return copy;
}

// Three chapters of a second each over the MPEG-4 clip, made with the ffmpeg tool.
std::string ChaptersClip(const test::ScratchDir& dir) {
  const std::string chapters = dir.File("chapters.txt");
  // FFMETADATA text with three chapters in milliseconds: 0–1000, 1000–2000 and 2000–3000.
  std::ofstream(chapters) << ";FFMETADATA1\n"
                             "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=One\n"
                             "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Two\n"
                             "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=3000\ntitle=Three\n";
  const std::string clip = dir.File("chapters.mkv");
  // -map 0 keeps every stream of the clip, -map_chapters 1 takes the chapters from the metadata
  // file, and -c copy leaves the streams unencoded.
  const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -i '" +
                              test::MediaFile("clip_mpeg4_mp3.avi") + "' -i '" + chapters +
                              "' -map 0 -map_chapters 1 -c copy '" + clip + "'";
  // The empty string when the tool fails; callers assert on it.
  return std::system(command.c_str()) == 0 ? clip : std::string();
}

TOutputOptions Mpeg4WithMp3() {
  TOutputOptions options;
  options.VideoCodec = "mpeg4";
  options.AudioCodec = "libmp3lame";
  return options;
}
// Kept at namespace scope so calls can pass its address as the output options.
const TOutputOptions kMpeg4WithMp3 = Mpeg4WithMp3();

// A run that ended: finished, or failed with a message and no empty output left.
void ExpectEndedCleanly(const TFFmpeg& task, const std::string& output) {
  EXPECT_TRUE(task.Terminated());
  // Exactly one of Finished and Failed must hold.
  EXPECT_NE(task.Finished(), task.Failed()) << task.FailureMessage();
  if (task.Failed()) EXPECT_FALSE(task.FailureMessage().empty());
  std::error_code ec;
  // An output that is left must hold bytes; the error_code keeps a missing file from throwing.
  if (fs::exists(output, ec)) EXPECT_GT(fs::file_size(output, ec), 0u);
}

void WriteFailsPartway(const test::ScratchDir& dir) {
  const std::string output = dir.File("out.avi");
  auto task = test::PrepareTask(test::MediaFile("clip_mpeg4_mp3.avi"), output, Mpeg4WithMp3());
  ASSERT_TRUE(task);
  {
    // 60000 bytes while the task runs; the limit is lifted before the checks, which read files.
    const FileSizeLimit limit(60000);
    task->Run();
  }
  EXPECT_TRUE(task->Failed());
  EXPECT_EQ(task->FailureMessage(), output + ": Error number -27 occurred");  // too large
  ExpectEndedCleanly(*task, output);
}

// Stream copy through a bitstream filter into an interleaving muxer: packets wait in
// the filter and in the muxer's queue when the write fails.
void WriteFailsWithPacketsHeldBack(const test::ScratchDir& dir) {
  const std::string output = dir.File("out.mkv");
  TOutputOptions options;
  options.VideoCodec = "copy";
  options.AudioCodec = "copy";
  // Copied video passes through the h264_mp4toannexb bitstream filter on its way to the Matroska
  // muxer.
  options.ExtOptions = "vbsf=h264_mp4toannexb";
  auto task = test::PrepareTask(test::MediaFile("clip_h264_aac.mp4"), output, options);
  ASSERT_TRUE(task);
  {
    // A lower limit of 20000 bytes, so the write fails while packets are still held back.
    const FileSizeLimit limit(20000);
    task->Run();
  }
  EXPECT_TRUE(task->Failed());
  EXPECT_EQ(task->FailureMessage(), output + ": Error number -27 occurred");  // too large
  ExpectEndedCleanly(*task, output);
}

// Each allocation of adding an output fails once in turn: the output is refused whole
// (no stream or file of it stays) and the task takes the next output as if nothing happened.
void OutputAllocationFails(const test::ScratchDir& dir) {
  const std::string output = dir.File("out.avi");
  // Fails the nth allocation for nth = 1, 2, and so on; once an AddOutput no longer reaches the
  // nth allocation, the add must succeed and the loop ends. The cap of 500 ends a loop that would
  // never stop.
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    ASSERT_LT(nth, 500);
    TFFmpeg task;
    ASSERT_TRUE(task.AddInput(test::MediaFile("clip_mpeg4_mp3.avi"), nullptr));
    bool added = false;
    bool hit = false;
    std::string error;
    {
      // Only AddOutput runs under the fault; AddInput above and the retry below allocate normally.
      const test::AllocationFault fault(nth);
      try {
        added = task.AddOutput(output, &kMpeg4WithMp3);
        error = task.LastErrorText();
      } catch (const std::exception& e) {  // option errors come as exceptions
        error = e.what();
      }
      hit = fault.Hit();
    }
    if (!hit) {
      EXPECT_TRUE(added) << task.LastErrorText();
      break;
    }
    // A failed allocation that did not refuse the output; nothing more is checked for this nth.
    if (added) continue;  // an allocation the opening can do without
    EXPECT_EQ(task.OutputCount(), 0);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(output));
    // A retry without the fault on the same task must succeed, showing the refusal left nothing
    // behind.
    ASSERT_TRUE(task.AddOutput(output, &kMpeg4WithMp3)) << task.LastErrorText();
    EXPECT_EQ(task.OutputCount(), 1);
  }
}

// Each allocation our code makes in a short run (chapter copies included) fails once in turn.
void RunAllocationFails(const test::ScratchDir& dir) {
  const std::string source = ChaptersClip(dir);
  ASSERT_FALSE(source.empty());
  const std::string output = dir.File("out.mkv");
  TOutputOptions options = Mpeg4WithMp3();
  // 300000 µs, 0.3 s, keeps each of up to 2000 runs short.
  options.RecordingTime = 300000;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    ASSERT_LT(nth, 2000);
    auto task = test::PrepareTask(source, output, options);
    ASSERT_TRUE(task);
    bool hit = false;
    {
      const test::AllocationFault fault(nth);
      task->Run();
      hit = fault.Hit();
    }
    // Every run must end cleanly, whether the fault made it fail or not.
    ExpectEndedCleanly(*task, output);
    if (!hit) {
      EXPECT_TRUE(task->Finished()) << task->FailureMessage();
      // With only 0.3 s recorded, just the first chapter (0 to 1 s) falls inside, so one chapter
      // is written.
      EXPECT_EQ(test::ReadMediaFacts(output).chapters, 1);
      break;
    }
  }
}

// The chapter copies and their list: a refused allocation fails the run before anything is written.
void ChapterCopyFails(const test::ScratchDir& dir) {
  const std::string source = ChaptersClip(dir);
  ASSERT_FALSE(source.empty());
  const struct {
    int nth;
    const char* allocator;
    const char* message;
  } cases[] = {{1, "av_mallocz", "av_mallocz fail"},
               {3, "av_mallocz", "av_mallocz fail"},
               {1, "av_malloc_array", "av_realloc fail"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.allocator) + " " + std::to_string(c.nth));
    const std::string output = dir.File("out.mkv");
    auto task = test::PrepareTask(source, output, Mpeg4WithMp3());
    ASSERT_TRUE(task);
    {
      const test::AllocationFault fault(c.nth, c.allocator);
      task->Run();
      // The allocation must be reached during the run, or the case would test nothing.
      EXPECT_TRUE(fault.Hit());
    }
    EXPECT_TRUE(task->Failed());
    EXPECT_EQ(task->FailureMessage(), c.message);
    // The run failed before writing, so no output is left.
    EXPECT_FALSE(fs::exists(output));
  }
}

void HookThrows(const test::ScratchDir& dir) {
  const std::string output = dir.File("out.avi");
  TOutputOptions options = Mpeg4WithMp3();
  options.CustomHook = true;
  auto task = test::PrepareTask(test::MediaFile("clip_mpeg4_mp3.avi"), output, options);
  ASSERT_TRUE(task);
  task->OnFrameHook = [](TCustomFFmpeg&, Bitmap24&, bool&, bool&, int64_t, int number) {
    // The hook throws for every odd-numbered picture.
    if (number % 2) throw std::runtime_error("drawing failed");
  };
  test::LogCapture log;
  task->Run();
  // A throwing hook does not fail the run; each exception is logged at error level with its
  // message.
  EXPECT_TRUE(task->Finished()) << task->FailureMessage();
  const auto lines = log.Lines(llError);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.ends_with("Error occurs OnCustomHook: drawing failed");
  }));
  // At least 75 video packets despite the throws.
  EXPECT_GE(test::ReadMediaFacts(output).video.packets, 75);
  ExpectEndedCleanly(*task, output);
}

void SourceEndsInsideAPacket(const test::ScratchDir& dir) {
  // Three containers, each cut to 61% of its bytes so that the file ends inside a packet.
  for (const char* fixture : {"clip_with_subs.mkv", "clip_wmv2_wmav2.wmv", "audio_stereo.mp3"}) {
    SCOPED_TRACE(fixture);
    const std::string output = dir.File(std::string("out_") + fixture + ".avi");
    TFFmpeg task;
    ASSERT_TRUE(task.AddInput(CutCopy(dir, fixture, 0.61), nullptr)) << task.LastErrorText();
    ASSERT_TRUE(task.AddOutput(output, &kMpeg4WithMp3)) << task.LastErrorText();
    task.Run();
    EXPECT_TRUE(task.Finished()) << task.FailureMessage();
    // At least one stream was written from what was there.
    EXPECT_GT(test::ReadMediaFacts(output).streams, 0);
    ExpectEndedCleanly(task, output);
  }
}

// A failed run takes away an output file that holds nothing, but never what is not a
// plain file: here a named pipe (a device such as /dev/null is treated alike).
void FailureKeepsAPipeNamedAsOutput(const test::ScratchDir& dir) {
  const std::string pipe = dir.File("pipe.avi");
  // A named pipe that only the owner can read and write, named as the output.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);  // lets the output open without waiting
  ASSERT_GE(reader, 0);
  TOutputOptions options;
  options.FileFormat = "avi";
  options.VideoCodec = "dvvideo";  // no profile for 320x240: the encoder refuses to open
  auto task = test::PrepareTask(test::MediaFile("clip_mpeg4_mp3.avi"), pipe, options);
  ASSERT_TRUE(task);
  task->Run();
  // The reader stays open until the run is over.
  close(reader);
  EXPECT_TRUE(task->Failed());
  // The pipe is still a FIFO after the failed run: only plain files are removed.
  EXPECT_TRUE(fs::is_fifo(pipe));
}

// One case: its instance name and the function that runs it in a scratch folder.
struct ErrorPathCase {
  const char* name;
  void (*run)(const test::ScratchDir&);
};

class ErrorPathTest : public ::testing::TestWithParam<ErrorPathCase> {};

// Each case gets a fresh scratch folder, removed when the test ends.
TEST_P(ErrorPathTest, EndsCleanlyAndLeaksNothing) {
  test::ScratchDir dir;
  GetParam().run(dir);
}

// The instances are named after the case names, e.g. Cases/ErrorPathTest.HookThrows.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorPathTest,
                         ::testing::Values(ErrorPathCase{"WriteFailsPartway", WriteFailsPartway},
                                           ErrorPathCase{"WriteFailsWithPacketsHeldBack", WriteFailsWithPacketsHeldBack},
                                           ErrorPathCase{"OutputAllocationFails", OutputAllocationFails},
                                           ErrorPathCase{"RunAllocationFails", RunAllocationFails},
                                           ErrorPathCase{"ChapterCopyFails", ChapterCopyFails},
                                           ErrorPathCase{"HookThrows", HookThrows},
                                           ErrorPathCase{"SourceEndsInsideAPacket", SourceEndsInsideAPacket},
                                           ErrorPathCase{"FailureKeepsAPipeNamedAsOutput",
                                                         FailureKeepsAPipeNamedAsOutput}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quadrel
