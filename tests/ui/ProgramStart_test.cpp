// The desktop program itself starts, copies the shipped settings into its config
// folder and keeps running until it is told to stop.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/ScopedEnv.h"
#include "common/TestMedia.h"
#include "platform/ExecutablePath.h"

// Passed to posix_spawn so the child inherits this process's environment, including the three
// ScopedEnv settings made before the spawn.
extern char** environ;

namespace quadrel {
namespace {

TEST(ProgramStart, TheDesktopProgramStartsWithAFreshConfigFolder) {
  // built beside the test programs
  std::string program = (test::BinDir() / "quadrel").string();
  // Falls back to the folder of the running test binary; if neither place has the program, the
  // test is skipped.
  if (!std::filesystem::exists(program)) program = platform::ExecutableDir() + "/quadrel";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "quadrel not built";
  test::ScratchDir config;
  test::ScratchDir home;
  // The config path names a cfg subfolder that does not exist yet, so the ini files checked at the
  // end can only come from this run.
  test::ScopedEnv configEnv("QUADREL_CONFIG_DIR", config.File("cfg"));
  test::ScopedEnv homeEnv("HOME", home.Path().string());
  test::ScopedEnv platformEnv("QT_QPA_PLATFORM", "offscreen");

  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  bool exited = false;
  // Polls up to 30 times at 100 ms, about three seconds; with WNOHANG, waitpid returns the pid
  // only once the child has ended.
  for (int i = 0; i < 30 && !exited; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    exited = waitpid(pid, &status, WNOHANG) == pid;
  }
  EXPECT_FALSE(exited) << "the program ended by itself, status " << status;
  if (!exited) {
    // SIGTERM, then a blocking waitpid reaps the child before the files are checked.
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(std::filesystem::exists(config.File("cfg/varnelquadrelformat.ini")));
  EXPECT_TRUE(std::filesystem::exists(config.File("cfg/varnelquadrelconverter.ini")));
}

}  // namespace
}  // namespace quadrel
