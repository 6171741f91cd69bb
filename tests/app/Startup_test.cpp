/*
 * Checks StartApplicationCore against a config folder named by QUADREL_CONFIG_DIR. It makes the
 * folder with its parents, puts the settings and format INI files there, and copies the shipped
 * files only when they are absent. The second test puts the folder under a plain file so it cannot
 * be made: startup gives one warning naming the folder, takes the formats from a shipped copy, and
 * reads the settings as defaults.
 */
#include "app/Startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/ApplicationTitle.h"
#include "app/SettingsStore.h"
#include "common/MessagesDouble.h"
#include "common/ScopedEnv.h"
#include "common/TestMedia.h"

namespace quadrel {
namespace {
namespace fs = std::filesystem;

TEST(Startup, MakesTheConfigFolderAndCopiesTheShippedFilesOnce) {
  test::ScratchDir dir;
  // The folder is two levels deep, so startup must create its parents as well.
  const std::string folder = dir.File("cfg/nested");
  test::ScopedEnv env("QUADREL_CONFIG_DIR", folder);
  test::MessagesDouble messages;

  const TGlobalObject global = StartApplicationCore();
  EXPECT_EQ(global.SettingsFile(), folder + "/varnelquadrelconverter.ini");
  EXPECT_EQ(global.FormatFile(), folder + "/varnelquadrelformat.ini");
  EXPECT_EQ(global.ProductTitle(), "Varnel Quadrel Converter");
  EXPECT_EQ(global.VersionText(), " 3.600 ");
  EXPECT_FALSE(global.HelpAddress().empty());
  EXPECT_FALSE(global.WebSiteAddress().empty());
  EXPECT_EQ(ApplicationTitle(), "Varnel Quadrel Converter");
  EXPECT_TRUE(messages.Shown().empty());
  ASSERT_TRUE(fs::exists(global.FormatFile()));
  // The shipped settings file stores format 203, not the store's default of 1.
  EXPECT_EQ(SettingsStore(global.SettingsFile()).FormatCode(), 203);

  // the user's file is never replaced by the shipped one
  SettingsStore(global.SettingsFile()).SetFormat(300, "MP3 MPEG Layer-3 Audio (*.mp3)");
  // Starting a second time with the user's file already present must keep the stored format 300.
  StartApplicationCore();
  EXPECT_EQ(SettingsStore(global.SettingsFile()).FormatCode(), 300);
}

TEST(Startup, AnUnusableConfigFolderGivesOneWarningAndStillStarts) {
  test::ScratchDir dir;
  std::ofstream(dir.File("a-file")) << "x";
  // A path under a regular file can never be created as a folder.
  const std::string folder = dir.File("a-file/cfg");
  test::ScopedEnv env("QUADREL_CONFIG_DIR", folder);
  test::MessagesDouble messages;

  const TGlobalObject global = StartApplicationCore();
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].kind, MessageKind::Warning);
  EXPECT_NE(messages.Shown()[0].text.find(folder), std::string::npos);
  // the formats still come from the shipped copy; the settings read as defaults
  EXPECT_TRUE(fs::exists(global.FormatFile()));
  // Format 1 is the store's default, which shows that no settings file was read.
  EXPECT_EQ(SettingsStore(global.SettingsFile()).FormatCode(), 1);
}

}  // namespace
}  // namespace quadrel
