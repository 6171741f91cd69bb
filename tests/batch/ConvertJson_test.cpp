// quadrel-cli convert --json, --dry-run, folders and exit statuses, on real
// conversions: every line of the output is parsed as JSON and checked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "BatchFixture.h"
#include "cli/Command.h"
#include "cli/Commands.h"

namespace quadrel {
namespace {

using nlohmann::json;
using testing::HasSubstr;
namespace fs = std::filesystem;

// Besides the raw streams, holds the parsed events, one per output line, filled only for runs
// given --json.
struct CliRun {
  int status;
  std::vector<json> events;
  std::string out, err;
};

// Runs the convert command in-process, with string streams standing for output and error. The
// events are parsed only when --json is among the arguments.
CliRun Convert(const cli::CommandArgs& args) {
  std::ostringstream out, err;
  CliRun run;
  run.status = cli::RunConvertCommand(args, out, err);
  run.out = out.str();
  run.err = err.str();
  if (std::find(args.begin(), args.end(), "--json") == args.end()) return run;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // With exceptions off, parse returns a discarded value instead of throwing, so a bad line
    // records a test failure and the remaining lines are still parsed.
    json j = json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
    EXPECT_TRUE(j.is_object() && j.contains("event")) << line;
    run.events.push_back(std::move(j));
  }
  return run;
}

// Keeps the events of one kind, in output order.
std::vector<json> Events(const CliRun& run, const std::string& kind) {
  std::vector<json> found;
  for (const json& e : run.events)
    if (e["event"] == kind) found.push_back(e);
  return found;
}

// The fields and their JSON types, per event.
void ExpectSchema(const json& e) {
  // Lists the allowed JSON types for each field of each event. nlohmann parses non-negative
  // integers as number_unsigned, so a field that lists only that type may never be negative; a
  // listed null means the value may be absent.
  static const std::map<std::string, std::vector<std::pair<const char*, std::vector<json::value_t>>>> kSchema = {
      {"batch_start", {{"jobs", {json::value_t::number_unsigned, json::value_t::number_integer}},
                       {"jobs_at_once", {json::value_t::number_unsigned, json::value_t::number_integer}}}},
      {"job_start", {{"job", {json::value_t::number_unsigned}}, {"source", {json::value_t::string}},
                     {"output", {json::value_t::string}}}},
      {"progress", {{"job", {json::value_t::number_unsigned}}, {"source", {json::value_t::string}},
                    {"percent", {json::value_t::number_unsigned, json::value_t::number_integer, json::value_t::null}},
                    {"media_s", {json::value_t::number_float}},
                    {"speed", {json::value_t::number_float, json::value_t::null}},
                    {"remaining_s", {json::value_t::number_float, json::value_t::null}},
                    {"size_bytes", {json::value_t::number_unsigned, json::value_t::number_integer}},
                    {"size_forecast_bytes", {json::value_t::number_unsigned, json::value_t::number_integer,
                                             json::value_t::null}}}},
      {"job_result", {{"job", {json::value_t::number_unsigned, json::value_t::null}},
                      {"source", {json::value_t::string}}, {"output", {json::value_t::string, json::value_t::null}},
                      {"result", {json::value_t::string}}, {"warnings", {json::value_t::array}},
                      {"reason", {json::value_t::string, json::value_t::null}},
                      {"output_s", {json::value_t::number_float, json::value_t::null}},
                      {"size_bytes", {json::value_t::number_unsigned, json::value_t::number_integer, json::value_t::null}},
                      {"elapsed_s", {json::value_t::number_float}}}},
      {"summary", {{"jobs", {json::value_t::number_unsigned}}, {"done", {json::value_t::number_unsigned}},
                   {"done_with_warnings", {json::value_t::number_unsigned}}, {"failed", {json::value_t::number_unsigned}},
                   {"stopped", {json::value_t::number_unsigned}}, {"interrupted", {json::value_t::boolean}},
                   {"exit_status", {json::value_t::number_unsigned}}}},
      {"plan", {{"source", {json::value_t::string}}, {"output", {json::value_t::string}},
                {"problems", {json::value_t::array}}}},
  };
  const std::string kind = e["event"];
  // An event kind missing from the table fails here instead of passing unchecked.
  ASSERT_TRUE(kSchema.count(kind)) << "unknown event " << kind;
  const auto& fields = kSchema.at(kind);
  // The event must have exactly one key more than its listed fields, namely event itself, so any
  // extra field fails.
  EXPECT_EQ(e.size(), fields.size() + 1) << e.dump();
  for (const auto& [name, types] : fields) {
    ASSERT_TRUE(e.contains(name)) << name << " missing in " << e.dump();
    EXPECT_THAT(types, testing::Contains(e[name].type())) << name << " in " << e.dump();
  }
}

class ConvertJson : public test::BatchTest {};

// Four sources run with two jobs at once. The unreadable one fails before the batch, so
// batch_start counts 3 jobs while the summary counts 4, with 3 done, 1 failed and status 1.
TEST_F(ConvertJson, EveryEventOfARealBatchFollowsTheSchema) {
  const std::string good = test::ShortClip("json_good.avi", 2);
  const std::string other = test::ShortClip("json_other.avi", 1.5);
  const CliRun run = Convert({"--json", "--format", "204", "--jobs", "2", "--out", OutDir(), good,
                          test::MediaFile("audio_mono.wav"), test::MediaFile("not_media.avi"), other});
  EXPECT_EQ(run.status, cli::kExitFailed) << run.err;
  for (const json& e : run.events) ExpectSchema(e);
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.events.back()["event"], "summary");

  // The one that cannot run has its reason before the batch starts; the sound-only
  // source becomes a file of sound alone, checked as such.
  std::map<std::string, json> results;
  // Results are keyed by source, so four distinct keys mean one result for each source.
  for (const json& r : Events(run, "job_result")) results[r["source"]] = r;
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[test::MediaFile("audio_mono.wav")]["result"], "done");
  EXPECT_EQ(results[test::MediaFile("not_media.avi")]["result"], "failed");
  EXPECT_THAT(results[test::MediaFile("not_media.avi")]["reason"].get<std::string>(), HasSubstr("cannot open"));
  // The unopenable source's result is the very first line, ahead of batch_start.
  EXPECT_EQ(run.events.front()["source"], test::MediaFile("not_media.avi"));
  const auto firstStart = std::find_if(run.events.begin(), run.events.end(), [](const json& e) { return e["event"] == "batch_start"; });
  ASSERT_NE(firstStart, run.events.end());
  EXPECT_EQ((*firstStart)["jobs"], 3);
  EXPECT_EQ((*firstStart)["jobs_at_once"], 2);
  for (const std::string& source : {good, other}) {
    const json& r = results[source];
    EXPECT_EQ(r["result"], "done") << r.dump();
    EXPECT_GT(r["size_bytes"].get<int64_t>(), 0);
    // size_bytes must equal the output file's size on disk.
    EXPECT_EQ(r["size_bytes"].get<int64_t>(), static_cast<int64_t>(fs::file_size(r["output"].get<std::string>())));
    EXPECT_NEAR(r["output_s"].get<double>(), source == good ? 2.0 : 1.5, 0.3);
  }
  // Each run job starts once, before any progress or result of it, and has its
  // result; two jobs ran at once, and every line parsed whole (above).
  std::map<int, int> starts, ends;
  for (const json& e : run.events) {
    if (e["event"] == "job_start") ++starts[e["job"].get<int>()];
    // Results without a job number, like the one for the source that never ran, belong to no
    // job_start and are skipped.
    if ((e["event"] == "progress" || e["event"] == "job_result") && !e["job"].is_null()) {
      EXPECT_EQ(starts[e["job"].get<int>()], 1) << "before its job_start: " << e.dump();
      if (e["event"] == "job_result") ++ends[e["job"].get<int>()];
    }
  }
  // Job numbers 0 to 2 cover the three sources that ran, and each is started once and ended once.
  EXPECT_EQ(starts, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(ends, starts);
  const json summary = run.events.back();
  EXPECT_EQ(summary["jobs"], 4);
  EXPECT_EQ(summary["done"], 3);
  EXPECT_EQ(summary["failed"], 1);
  EXPECT_EQ(summary["exit_status"], 1);
}

TEST_F(ConvertJson, ExitStatusPerClassOfEnd) {
  const std::string clip = test::ShortClip("json_exit.avi", 1);
  const struct {
    const char* name;
    cli::CommandArgs args;
    int status;
  } cases[] = {
      {"all done", {"--json", "--format", "300", "--out", OutDir(), clip}, cli::kExitOk},
      {"one failed", {"--json", "--format", "300", "--out", OutDir(), clip, test::MediaFile("empty.mp4")}, cli::kExitFailed},
      {"bad --jobs", {"--jobs", "many", clip}, cli::kExitUsage},
      {"--jobs 0", {"--jobs", "0", clip}, cli::kExitUsage},
      {"unknown option", {"--jason", clip}, cli::kExitUsage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun run = Convert(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // Usage errors stop before any event is printed. Only the other cases read exit_status, since
    // back() on an empty list would be undefined.
    if (c.status != cli::kExitUsage) EXPECT_EQ(run.events.back()["exit_status"], c.status);
  }
}

TEST_F(ConvertJson, OpenFolderStillOpensTheFolderAndStandardOutputKeepsOnlyEvents) {
  // A stand-in for the desktop's opener that notes its argument and chatters on
  // its standard output, as real openers do.
  test::ScratchDir bin;
  const std::string noted = bin.File("opened.txt");
  // The script named xdg-open writes its first argument to opened.txt and prints a line. owner_all
  // makes it executable, and putting its folder first on PATH makes it the opener that is found.
  std::ofstream(bin.File("xdg-open")) << "#!/bin/sh\necho \"$1\" > '" << noted << "'\necho opener chatter\n";
  fs::permissions(bin.File("xdg-open"), fs::perms::owner_all);
  test::ScopedEnv path("PATH", bin.Path().string() + ":" + std::getenv("PATH"));
  // Our standard output goes to a file meanwhile, to see what else reaches it.
  const std::string captured = bin.File("stdout.txt");
  // Flushing first sends anything already buffered to the real standard output, not to the capture
  // file.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  // Descriptor 1 now refers to the file, so the separate descriptor can be closed. Any child
  // process that inherits standard output writes there.
  dup2(file, STDOUT_FILENO);
  close(file);
  const CliRun run = Convert({"--json", "--open-folder", "--format", "300", "--out", OutDir(),
                              test::ShortClip("json_open.avi", 1)});
  // Flushed again before descriptor 1 is restored from the saved copy, so output buffered during
  // the run still reaches the file.
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.events.back()["event"], "summary");
  std::ifstream note(noted);
  std::string folder;
  std::getline(note, folder);
  EXPECT_EQ(fs::path(folder), fs::path(OutDir()));
  std::ifstream in(captured);
  // The events went to the command's own stream, so the file must stay empty, which means the
  // opener's chatter never reached the process's standard output.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
}

// A thread raises SIGINT after 600 ms, while the 8-second clip is still converting. The command
// must end with kExitInterrupted, and its summary must mark the interruption with status 130.
TEST_F(ConvertJson, CtrlCEndsWithStatus130) {
  const std::string clip = test::ShortClip("json_long.avi", 8);
  std::thread interrupt([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    std::raise(SIGINT);
  });
  const CliRun run = Convert({"--json", "--format", "203", "--jobs", "1", "--out", OutDir(), clip, clip + ""});
  interrupt.join();
  EXPECT_EQ(run.status, cli::kExitInterrupted) << run.err;
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.events.back()["interrupted"], true);
  EXPECT_EQ(run.events.back()["exit_status"], 130);
}

// The tree holds a/clip.avi, b/clip.avi, b/sound.wav, b/readme.txt, broken.mp4 and b/loop, a link
// back to the top. OutDir already holds clip_(new).mp4.
TEST_F(ConvertJson, DryRunOnAFolderTreeNamesEveryOutputAndProblemAndWritesNothing) {
  test::ScratchDir tree;
  const fs::path root = tree.Path();
  fs::create_directories(root / "a");
  fs::create_directories(root / "b");
  fs::copy_file(test::ShortClip("dry.avi", 1), root / "a" / "clip.avi");
  fs::copy_file(test::ShortClip("dry.avi", 1), root / "b" / "clip.avi");
  fs::copy_file(test::MediaFile("audio_mono.wav"), root / "b" / "sound.wav");
  std::ofstream(root / "b" / "readme.txt") << "not media";
  std::ofstream(root / "broken.mp4") << "not media either";
  fs::create_directory_symlink(root, root / "b" / "loop");
  std::ofstream(OutDir() + "/clip_(new).mp4") << "an earlier output";
  const std::string newFolder = OutDir() + "/not/made";

  const struct {
    std::string out;
    std::string firstOutput, secondOutput;
  } cases[] = {
      {OutDir(), OutDir() + "/clip_(new_1).mp4", OutDir() + "/clip_(new_2).mp4"},
      {newFolder, newFolder + "/clip_(new).mp4", newFolder + "/clip_(new_1).mp4"},
  };
  // Against the existing folder, the clips take _(new_1) and _(new_2) because the earlier file
  // holds _(new). Against a folder not yet made, they take _(new) and _(new_1).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    const CliRun run = Convert({"--dry-run", "--json", "--format", "203", "--out", c.out, root.string()});
    EXPECT_EQ(run.status, cli::kExitFailed) << run.err;
    // Four plan events are expected: both clips, the sound file and broken.mp4. readme.txt gets
    // none and the loop adds no repeats. The problem with broken.mp4 makes the status kExitFailed.
    ASSERT_EQ(run.events.size(), 4u) << run.out;
    for (const json& e : run.events) ExpectSchema(e);
    EXPECT_EQ(run.events[0]["source"], (root / "a" / "clip.avi").string());
    EXPECT_EQ(run.events[0]["output"], c.firstOutput);
    EXPECT_EQ(run.events[1]["output"], c.secondOutput);
    EXPECT_EQ(run.events[0]["problems"].size(), 0u);
    EXPECT_EQ(run.events[2]["source"], (root / "b" / "sound.wav").string());
    EXPECT_EQ(run.events[2]["output"], c.out + "/sound_(new).mp4");  // sound alone, in the video format's file
    EXPECT_EQ(run.events[2]["problems"].size(), 0u);
    EXPECT_EQ(run.events[3]["source"], (root / "broken.mp4").string());
    EXPECT_THAT(run.events[3]["problems"][0].get<std::string>(), HasSubstr("cannot open the source"));
  }
  // A dry run creates nothing: the new folder does not exist, and OutDir still holds only the
  // earlier output.
  EXPECT_FALSE(fs::exists(newFolder));
  EXPECT_EQ(std::distance(fs::directory_iterator(OutDir()), fs::directory_iterator()), 1);

  // Without --json: one line per source, then its problems. Listing b, the link
  // back to the top lists the rest of the tree once and stops when it reaches b again.
  const CliRun plain = Convert({"--dry-run", "--format", "203", "--out", OutDir(), (root / "b").string()});
  const std::string b = (root / "b").string(), out = OutDir();
  // Plain text prints source -> output, or - when there is none, followed by indented problem
  // lines. The expected lines follow name order and descend into the link where it is met.
  EXPECT_EQ(plain.out, b + "/clip.avi -> " + out + "/clip_(new_1).mp4\n" +
                           b + "/loop/a/clip.avi -> " + out + "/clip_(new_2).mp4\n" +
                           b + "/loop/broken.mp4 -> -\n"
                           "  problem: cannot open the source: " + b + "/loop/broken.mp4: Invalid data found when processing input\n" +
                           b + "/sound.wav -> " + out + "/sound_(new).mp4\n");
}

}  // namespace
}  // namespace quadrel
