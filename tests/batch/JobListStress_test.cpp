// Kills a program that edits the job list and converts at random instants, again
// and again: after every kill the list file holds the last list saved, whole, and
// a restart brings back the list with the job cut short marked as interrupted
// and its partial output gone. QUADREL_STRESS_KILLS sets the number of kills (50).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "BatchFixture.h"
#include "batch/JobListKeeper.h"
#include "stress/ListJournal.h"

namespace quadrel {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(JobListStress, EveryKillLeavesTheLastSavedListWhole) {
  const char* given = std::getenv("QUADREL_STRESS_KILLS");
  const int kills = given ? std::max(1, std::atoi(given)) : 50;
  const std::string child = (test::BinDir() / "joblist_stress_child").string();
  ASSERT_TRUE(fs::exists(child)) << child;
  test::ScratchDir dir, config;
  fs::create_directories(dir.Path() / "clips");
  fs::create_directories(dir.Path() / "out");
  for (int i = 0; i < 4; ++i)
    fs::copy_file(test::ShortClip("stress.avi", 1), dir.Path() / "clips" / ("clip" + std::to_string(i) + ".avi"));
  const test::ScopedEnv env("QUADREL_CONFIG_DIR", config.Path().string());
  const std::string file = ListFileIn(config.Path().string());
  const std::string journal = dir.File("journal");
  test::MessagesDouble messages;

  std::mt19937 random(12345);
  int whileConverting = 0, largest = 0;
  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k + 1));
    const std::size_t savedBefore = test::JournalLines(journal).size();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      execl(child.c_str(), child.c_str(), dir.Path().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The random instant counts from the program's first save, so a slow start on
    // a busy machine does not take every kill before the list is touched.
    const auto startBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (test::JournalLines(journal).size() == savedBefore && std::chrono::steady_clock::now() < startBy)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(40 + random() % 700));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the program ended by itself with status " << WEXITSTATUS(status);

    // The file is one whole list, the last one written or the one before
    // when the kill came between the journal and the rename.
    if (!fs::exists(file)) continue;
    const std::string text = Read(file);
    const std::vector<std::string> lines = test::JournalLines(journal);
    ASSERT_FALSE(lines.empty());
    const std::string print = test::Fingerprint(text);
    EXPECT_TRUE(print == lines.back() || (lines.size() > 1 && print == lines[lines.size() - 2]));
    const auto list = JobListFromJson(text);
    ASSERT_TRUE(list.has_value()) << text;
    largest = std::max(largest, static_cast<int>(list->Jobs.size()));
    std::vector<std::string> partial;
    for (const SavedJob& job : list->Jobs)
      if (job.Result.Outcome == JobOutcome::Converting) partial.push_back(job.OutputFile);
    whileConverting += partial.empty() ? 0 : 1;

    // The restart: what was converting is interrupted and its output is gone.
    JobList restored;
    JobListKeeper keeper(restored, file, test::JournalledWriter(journal));
    keeper.Restore();
    ASSERT_EQ(restored.Count(), static_cast<int>(list->Jobs.size()));
    for (int row = 0; row < restored.Count(); ++row) {
      EXPECT_EQ(restored.Caption(row), list->Jobs[row].Record.SourceFile);
      EXPECT_EQ(restored.Record(row).Layers.size(), list->Jobs[row].Record.Layers.size());
      EXPECT_NE(keeper.Result(row).Outcome, JobOutcome::Converting);
    }
    for (const std::string& output : partial) EXPECT_FALSE(fs::exists(output)) << output;
  }
  EXPECT_TRUE(messages.Shown().empty());
  EXPECT_GT(whileConverting, 0);
  EXPECT_GT(largest, 0);
  RecordProperty("kills", kills);
  RecordProperty("kills_while_converting", whileConverting);
  std::printf("%d kills, %d while a job was converting\n", kills, whileConverting);
}

}  // namespace
}  // namespace quadrel
