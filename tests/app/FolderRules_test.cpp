/*
 * These tests check the folder rules against a scratch home folder set through HOME, with
 * HOME/corvexa as the fallback folder. They cover the following functions. RestoreFolder keeps a
 * stored folder or silently falls back. ChooseOutputFolder sorts a browsed folder into unchanged,
 * drive root, not writable or stored. UsableFolder creates missing folders or falls back with a
 * message. Each test checks what is written back to the settings store and which messages the
 * MessagesDouble caught.
 */
#include "app/FolderRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/MessagesDouble.h"
#include "common/ScopedEnv.h"
#include "common/TestMedia.h"
#include "platform/UserProfile.h"

namespace quadrel {
namespace {
namespace fs = std::filesystem;

// A home folder of our own, so nothing of the real user's is touched.
class FolderRules : public ::testing::Test {
 protected:
  // Members are built in declaration order. HOME is therefore set before fallback is computed, and
  // the settings file lives in its own scratch folder outside that home.
  test::ScratchDir home;
  test::ScopedEnv homeEnv{"HOME", home.Path().string()};
  test::ScratchDir config;
  SettingsStore settings{config.File("s.ini")};
  test::MessagesDouble messages;
  std::string fallback = home.Path().string() + "/corvexa";
};

// A stored folder that exists is returned unchanged. A missing one is replaced by the fallback,
// which is also stored back, and no message is shown.
TEST_F(FolderRules, RestoreKeepsAWritableFolderAndFallsBackSilentlyOtherwise) {
  test::ScratchDir out;
  settings.SetOutPutDir(out.Path().string());
  settings.SetSnapOutPutDir(out.File("does-not-exist"));
  EXPECT_EQ(RestoreFolder(settings, settings_key::kOutPutDir), out.Path().string());
  EXPECT_EQ(RestoreFolder(settings, settings_key::kSnapOutPutDir), fallback);
  EXPECT_EQ(settings.SnapOutPutDir(), fallback);  // stored back
  EXPECT_EQ(settings.OutPutDir(), out.Path().string());
  EXPECT_TRUE(messages.Shown().empty());
}

// An empty settings file gives the fallback both before and after that folder exists.
TEST_F(FolderRules, NoSettingsFileGivesTheHomeCorvexaFolder) {
  EXPECT_EQ(RestoreFolder(settings, settings_key::kOutPutDir), fallback);
  fs::create_directory(fallback);
  EXPECT_EQ(RestoreFolder(settings, settings_key::kSnapOutPutDir), fallback);
}

// An empty choice, or the same folder again, is Unchanged and silent. The root "/" is refused with
// one warning, and the old folder is kept in both the result and the settings. A folder that does
// not exist is NotWritable: the fallback is stored and one message names the login and the path. A
// writable scratch folder is Stored.
TEST_F(FolderRules, BrowseRefusesDriveRootsAndUnwritableFolders) {
  test::ScratchDir out;
  settings.SetOutPutDir("/old");

  EXPECT_EQ(ChooseOutputFolder(settings, "", "/old").outcome, BrowseOutcome::Unchanged);
  EXPECT_EQ(ChooseOutputFolder(settings, "/old", "/old").outcome, BrowseOutcome::Unchanged);
  EXPECT_TRUE(messages.Shown().empty());

  const BrowseResult root = ChooseOutputFolder(settings, "/", "/old");
  EXPECT_EQ(root.outcome, BrowseOutcome::DriveRoot);
  EXPECT_EQ(root.folder, "/old");
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, "The path / is not a valid directory.");
  EXPECT_EQ(messages.Shown()[0].caption, "Warning");
  EXPECT_EQ(settings.OutPutDir(), "/old");

  messages.Clear();
  const std::string missing = out.File("gone");
  const BrowseResult refused = ChooseOutputFolder(settings, missing, "/old");
  EXPECT_EQ(refused.outcome, BrowseOutcome::NotWritable);
  EXPECT_EQ(refused.folder, fallback);
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, "You login as " + platform::LoginName() +
                                          " .You don't have permission to write to directory:" + missing);
  EXPECT_EQ(settings.OutPutDir(), fallback);

  const BrowseResult stored = ChooseOutputFolder(settings, out.Path().string(), fallback);
  EXPECT_EQ(stored.outcome, BrowseOutcome::Stored);
  EXPECT_EQ(settings.OutPutDir(), out.Path().string());
}

// The nested a/b/c is created in full, and no message is shown. A path under a plain file cannot
// be created, so the fallback is created and stored, the created flag is set, and one message
// names both paths.
TEST_F(FolderRules, UsableFolderCreatesMissingFoldersOrFallsBackWithAMessage) {
  test::ScratchDir out;
  settings.SetOutPutDir(out.File("a/b/c"));
  EXPECT_EQ(UsableFolder(settings, settings_key::kOutPutDir), out.File("a/b/c"));
  EXPECT_TRUE(fs::is_directory(out.File("a/b/c")));
  EXPECT_TRUE(messages.Shown().empty());

  std::ofstream(out.File("plain-file")) << "x";
  settings.SetSnapOutPutDir(out.File("plain-file/sub"));
  bool created = false;
  EXPECT_EQ(UsableFolder(settings, settings_key::kSnapOutPutDir, &created), fallback);
  EXPECT_TRUE(created);
  EXPECT_TRUE(fs::is_directory(fallback));
  EXPECT_EQ(settings.SnapOutPutDir(), fallback);
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, "Cannot create output directory:" + out.File("plain-file/sub") +
                                          ".It will create default directory " + fallback + "!");
}

}  // namespace
}  // namespace quadrel
