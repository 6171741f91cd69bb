/*
 * Checks that SettingsStore reads its values from the settings section of an INI file, that it
 * falls back to defaults when the file or a key is missing, and that each setter writes straight
 * to the file. A table test writes one key per file and reads it back, showing that key and
 * section names match in any case and that some out-of-range values are replaced. Other tests show
 * that a store made before a write still sees it, and that failed writes raise a single warning
 * until a write succeeds again.
 */
#include "app/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/MessagesDouble.h"
#include "common/TestMedia.h"
#include "platform/UserProfile.h"

namespace quadrel {
namespace {

// With no file at the path every getter returns its default, and both folders sit under the user's
// profile folder.
TEST(SettingsStore, DefaultsWithoutAFile) {
  test::ScratchDir dir;
  const SettingsStore settings(dir.File("none.ini"));
  EXPECT_EQ(settings.OutPutDir(), platform::UserProfile() + "/corvexa");
  EXPECT_EQ(settings.SnapOutPutDir(), platform::UserProfile() + "/corvexa");
  EXPECT_EQ(settings.FormatCode(), 1);
  EXPECT_EQ(settings.FormatName(), "Apple iPod Video MPEG-4 Movie (*.mp4)");
  EXPECT_EQ(settings.SkinIndex(), 0);
  EXPECT_EQ(settings.Volume(), 0);
  EXPECT_EQ(settings.MuteValue(), 0);
  EXPECT_EQ(settings.Priority(), 1);
  EXPECT_EQ(settings.ConvertPriority(), TConvertPriority::Normal);
  EXPECT_TRUE(settings.SnapFullSize());
  EXPECT_TRUE(settings.SnapSmallSize());
  EXPECT_TRUE(settings.SnapBmp());
  EXPECT_TRUE(settings.SnapJpg());
  EXPECT_EQ(settings.JpgCmp(), 30);
  // Categories 0 to 3 all start collapsed.
  for (int category = 0; category < 4; ++category) EXPECT_TRUE(settings.CategoryCollapsed(category));
}

// Each row: what the file holds in [settings], and what the store reads.
TEST(SettingsStore, StoredValuesAliasesAndRanges) {
  // Each getter result is turned into text, so one table can check getters of different return
  // types.
  struct Case {
    const char* line;
    std::function<std::string(const SettingsStore&)> read;
    const char* expected;
  };
  const auto volume = [](const SettingsStore& s) { return std::to_string(s.Volume()); };
  // The enum is cast to int, so "Priority=3" is expected to read as the enumerator whose value is
  // 3, while "priority=9" falls back to 1.
  const auto priority = [](const SettingsStore& s) { return std::to_string(static_cast<int>(s.ConvertPriority())); };
  // Volume 0 and 128 are kept, but 129 and -1 both read as 64.
  const Case cases[] = {
      {"volume=128", volume, "128"},
      {"volume=129", volume, "64"},
      {"volume=-1", volume, "64"},
      {"volume=0", volume, "0"},
      {"Volume=77", volume, "77"},
      {"snapOutPutDir=/media/snaps", [](const SettingsStore& s) { return s.SnapOutPutDir(); }, "/media/snaps"},
      {"outputdir=/media/out", [](const SettingsStore& s) { return s.OutPutDir(); }, "/media/out"},
      {"Priority=3", priority, "3"},
      {"priority=9", priority, "1"},
      {"SKININDEX=5", [](const SettingsStore& s) { return std::to_string(s.SkinIndex()); }, "5"},
      {"mute=2", [](const SettingsStore& s) { return std::to_string(s.MuteValue()); }, "2"},
      {"snapJpg=0", [](const SettingsStore& s) { return std::to_string(s.SnapJpg()); }, "0"},
      {"jpgCmp=85", [](const SettingsStore& s) { return std::to_string(s.JpgCmp()); }, "85"},
      {"FormatCode=204", [](const SettingsStore& s) { return std::to_string(s.FormatCode()); }, "204"},
  };
  // Each row gets a fresh folder, so no earlier row's key can leak into the next one.
  for (const Case& c : cases) {
    test::ScratchDir dir;
    // The header here is "[Settings]" and the next test uses "[settings]", so the section name is
    // matched in any case.
    std::ofstream(dir.File("s.ini")) << "[Settings]\n" << c.line << "\n";
    const SettingsStore settings(dir.File("s.ini"));
    EXPECT_EQ(c.read(settings), c.expected) << c.line;
  }
}

TEST(SettingsStore, TheHistoricalDefaultFolderMeansTheHomeFolder) {
  test::ScratchDir dir;
  // A backslash form with a trailing separator and a lower-case forward-slash form both read as
  // the default folder under the profile.
  std::ofstream(dir.File("s.ini")) << "[settings]\nOutPutDir=C:\\Corvexa\\\nSnapOutPutDir=c:/corvexa\n";
  const SettingsStore settings(dir.File("s.ini"));
  EXPECT_EQ(settings.OutPutDir(), platform::UserProfile() + "/corvexa");
  EXPECT_EQ(settings.SnapOutPutDir(), platform::UserProfile() + "/corvexa");
}

TEST(SettingsStore, WritesAreSeenByTheNextReadAnywhere) {
  test::ScratchDir dir;
  // The reader exists before any write, so these checks only pass if its getters read the file on
  // each call rather than use values loaded at construction.
  SettingsStore writer(dir.File("s.ini"));
  const SettingsStore reader(dir.File("s.ini"));
  ASSERT_TRUE(writer.SetFormat(204, "AVI Video (*.avi)"));
  ASSERT_TRUE(writer.SetCategoryCollapsed(2, false));
  // A compression of 0 is refused with false, and the reader still sees the default of 30.
  EXPECT_FALSE(writer.SetJpgCmp(0));  // not stored
  EXPECT_EQ(reader.FormatCode(), 204);
  EXPECT_EQ(reader.FormatName(), "AVI Video (*.avi)");
  EXPECT_FALSE(reader.CategoryCollapsed(2));
  // Only category 2 was changed; category 3 keeps its collapsed default.
  EXPECT_TRUE(reader.CategoryCollapsed(3));
  EXPECT_EQ(reader.JpgCmp(), 30);
}

TEST(SettingsStore, AFailedWriteIsToldOnceUntilAWriteWorksAgain) {
  test::ScratchDir dir;
  test::MessagesDouble messages;
  // Every write fails here because the file's folder does not exist.
  SettingsStore settings(dir.File("gone/settings.ini"));  // its folder does not exist
  EXPECT_FALSE(settings.SetVolume(10));
  EXPECT_FALSE(settings.SetMute(true));
  EXPECT_FALSE(settings.SetOutPutDir("/tmp"));
  // Three failed writes produce one warning, and its text names the file path.
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].kind, MessageKind::Warning);
  EXPECT_NE(messages.Shown()[0].text.find(dir.File("gone/settings.ini")), std::string::npos);
  // Once the folder exists a write succeeds, which allows a warning again, so the failure at 104
  // makes the second warning.
  std::filesystem::create_directory(dir.File("gone"));
  EXPECT_TRUE(settings.SetVolume(10));
  std::filesystem::remove_all(dir.File("gone"));
  EXPECT_FALSE(settings.SetVolume(11));
  EXPECT_EQ(messages.Shown().size(), 2u);
}

}  // namespace
}  // namespace quadrel
