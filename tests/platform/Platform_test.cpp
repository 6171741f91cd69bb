/*
 * Tests the platform helpers against fixed inputs: where settings live according to the
 * environment, the home folder and login name, how drive-letter folder names map to native paths,
 * folder writability and temp files, drive roots and optical discs read from mount-table text, the
 * shutdown command, and per-thread scheduling priority. Environment-dependent cases set their
 * variables through ScopedEnv objects, and nested blocks keep each variant apart.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sched.h>
#include <pthread.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "common/ScopedEnv.h"
#include "common/TestMedia.h"
#include "platform/ConfigFolder.h"
#include "platform/Folders.h"
#include "platform/Shutdown.h"
#include "platform/ThreadPriority.h"
#include "platform/UserProfile.h"

namespace quadrel::platform {
namespace {
namespace fs = std::filesystem;

// A non-empty QUADREL_CONFIG_DIR comes first and gets a trailing slash. Otherwise an absolute
// XDG_CONFIG_HOME is used, and otherwise HOME/.config.
TEST(ConfigFolder, EnvironmentDecidesWhereTheSettingsLive) {
  test::ScopedEnv home("HOME", "/home/tester");
  {
    test::ScopedEnv dir("QUADREL_CONFIG_DIR", "/tmp/portable");
    EXPECT_EQ(ConfigFolder(), "/tmp/portable/");
  }
  {
    // An empty override counts as absent. The trailing slash of "/xdg/" is not doubled.
    test::ScopedEnv dir("QUADREL_CONFIG_DIR", "");
    test::ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg/");
    EXPECT_EQ(ConfigFolder(), "/xdg/varnel-quadrel/");
  }
  test::ScopedEnv dir("QUADREL_CONFIG_DIR", "");
  // A relative XDG value is passed over, so the HOME fallback applies.
  test::ScopedEnv xdg("XDG_CONFIG_HOME", "relative/ignored");
  EXPECT_EQ(ConfigFolder(), "/home/tester/.config/varnel-quadrel/");
}

TEST(UserProfile, HomeLoginNameAndTheDefaultFolder) {
  // The trailing slash of HOME is dropped in UserProfile's result.
  test::ScopedEnv home("HOME", "/home/tester/");
  EXPECT_EQ(UserProfile(), "/home/tester");
  EXPECT_EQ(DefaultFolder(), "/home/tester/corvexa");
  EXPECT_FALSE(LoginName().empty());
  EXPECT_LE(LoginName().size(), 254u);
  // Letter case, slash direction and a trailing separator do not matter: each spelling maps to
  // DefaultFolder.
  for (const char* text : {"c:\\corvexa", "C:\\Corvexa", "c:/corvexa", "c:\\corvexa\\"}) {
    EXPECT_EQ(NativeFolder(text), "/home/tester/corvexa") << text;
  }
  // A longer name sharing the prefix is not mapped, and native paths pass through unchanged.
  EXPECT_EQ(NativeFolder("c:\\corvexa2"), "c:\\corvexa2");
  EXPECT_EQ(NativeFolder("/srv/out"), "/srv/out");
}

TEST(Folders, WritabilityTestLeavesNothingBehind) {
  test::ScratchDir dir;
  // The writability probe must not leave any file behind in the folder.
  EXPECT_TRUE(IsFolderWritable(dir.Path().string()));
  EXPECT_TRUE(fs::is_empty(dir.Path()));
  EXPECT_FALSE(IsFolderWritable(dir.File("missing")));
  std::ofstream(dir.File("file")) << "x";
  EXPECT_FALSE(IsFolderWritable(dir.File("file")));
  EXPECT_FALSE(IsFolderWritable(""));

  // Two calls with the same prefix give distinct names, and rfind(..., 0) == 0 checks that the
  // name starts with the prefix.
  const std::string a = MakeTempFile(dir.Path().string(), "DA");
  const std::string b = MakeTempFile(dir.Path().string(), "DA");
  EXPECT_NE(a, b);
  EXPECT_EQ(fs::path(a).filename().string().rfind("DA", 0), 0u);
}

TEST(Folders, DriveRootsAndOpticalDiscs) {
  // "/ab" counts as a root but "/abc" does not.
  EXPECT_TRUE(IsDriveRoot("/"));
  EXPECT_TRUE(IsDriveRoot("C:\\"));
  EXPECT_TRUE(IsDriveRoot("/ab"));
  EXPECT_FALSE(IsDriveRoot("/abc"));

  // Mount-table text, where \040 is the escaped space of "cd rom".
  const std::string mounts =
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sr0 /media/cd\\040rom iso9660 ro 0 0\n"
      "/dev/sr1 /media/dvd udf ro 0 0\n"
      "/dev/sdb1 /media/dvd/inner ext4 rw 0 0\n";
  // The escaped mount point is decoded before matching.
  EXPECT_TRUE(IsOnOpticalDisc("/media/cd rom/video", mounts));
  EXPECT_TRUE(IsOnOpticalDisc("/media/dvd", mounts));
  // The deeper ext4 mount under /media/dvd decides for paths inside it.
  EXPECT_FALSE(IsOnOpticalDisc("/media/dvd/inner/x", mounts));
  // A mount point matches only at a path-component boundary, not as a bare string prefix.
  EXPECT_FALSE(IsOnOpticalDisc("/media/dvdx", mounts));
  EXPECT_FALSE(IsOnOpticalDisc("/home", mounts));
}

TEST(Shutdown, TheCommandComesFromTheEnvironmentAndRunsWithoutAShell) {
  {
    // An empty variable selects the default poweroff command.
    test::ScopedEnv cmd("QUADREL_SHUTDOWN_COMMAND", "");
    EXPECT_EQ(ShutdownCommand(), (std::vector<std::string>{"systemctl", "poweroff"}));
  }
  test::ScratchDir dir;
  // ";" and "&" would split the command in a shell. The file existing under this exact name shows
  // the text was split on spaces and run directly.
  test::ScopedEnv cmd("QUADREL_SHUTDOWN_COMMAND", "touch " + dir.File("off;echo&"));
  EXPECT_TRUE(ShutDownComputer());
  EXPECT_TRUE(fs::exists(dir.File("off;echo&")));  // one argument, no shell
  // A non-zero exit, a missing program and an empty argument list all report failure.
  EXPECT_FALSE(RunCommand({"false"}));
  EXPECT_FALSE(RunCommand({"/no/such/program"}));
  EXPECT_FALSE(RunCommand({}));
}

TEST(ThreadPriority, EachLevelIsSetOnTheCallingThreadOnly) {
  struct Case {
    ThreadPriority priority;
    int policy;
    int nice;
  };
  // from normal downwards, so that no step needs privileges
  const Case cases[] = {{ThreadPriority::Normal, SCHED_OTHER, 0},
                        {ThreadPriority::Lower, SCHED_OTHER, 5},
                        {ThreadPriority::Lowest, SCHED_OTHER, 10},
                        {ThreadPriority::Idle, SCHED_IDLE, 0}};
  // On Linux, getpriority with PRIO_PROCESS and a thread id reads that one thread's nice value.
  const int mainNice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  for (const Case& c : cases) {
    // Each level is applied on a fresh thread, so the main thread is never changed by the cases.
    std::thread worker([&] {
      ASSERT_TRUE(SetCurrentThreadPriority(c.priority));
      int policy = -1;
      sched_param param{};
      pthread_getschedparam(pthread_self(), &policy, &param);
      EXPECT_EQ(policy, c.policy);
      // The nice value is checked only for SCHED_OTHER cases.
      if (c.policy == SCHED_OTHER) {
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))), c.nice);
      }
    });
    worker.join();
  }
  // The main thread's nice value is unchanged, showing that each setting stayed on its worker.
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))), mainNice);
}

}  // namespace
}  // namespace quadrel::platform
