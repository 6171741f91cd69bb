/*
 * These tests exercise TIniFile on files it did not write itself: damaged content, names in any
 * letter case, and writes that keep other keys, sections and the leading comment. They also cover
 * failed writes that leave the file alone, writes through symbolic links, values containing line
 * breaks, and the integer and boolean parsing rules. Every test works in its own scratch folder
 * and reads the file back either through TIniFile or as raw bytes.
 */
#include "app/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/TestMedia.h"

namespace quadrel {
namespace {

// Both helpers use binary mode so that "\r\n" bytes are written and read exactly as given.
void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct DamagedFile {
  const char* name;
  std::string content;
  int expectedVolume;  // what a read of [settings] volume gives (default 7)
};

// The multiplier 131 is odd, so (i*131+7)%256 runs through every byte value once in each block of
// 256. The 4096 bytes are 16 such blocks.
std::string Garbage() {
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 131 + 7) % 256);
  return bytes;
}

class DamagedFiles : public ::testing::TestWithParam<DamagedFile> {};

// Whatever the file holds, reading never fails and a write keeps every key that
// could be read.
TEST_P(DamagedFiles, ReadsWhatItCanAndWritesWithoutLosingIt) {
  test::ScratchDir dir;
  const std::string path = dir.File("settings.ini");
  WriteFile(path, GetParam().content);
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadInteger("settings", "volume", 7), GetParam().expectedVolume);
  EXPECT_EQ(ini.ReadString("settings", "FormatName", "dflt"), "dflt");

  ASSERT_TRUE(ini.WriteString("settings", "FormatName", "AVI Video (*.avi)"));
  EXPECT_EQ(ini.ReadString("settings", "FormatName", ""), "AVI Video (*.avi)");
  EXPECT_EQ(ini.ReadInteger("settings", "volume", 7), GetParam().expectedVolume);
}

// The expected values come from the cases themselves. A duplicate key keeps its first value, 12,
// even against a later [Settings] section in other letter case. A non-number or a key outside any
// section gives the default 7. The huge lines are 1<<20 = 1,048,576 characters long.
INSTANTIATE_TEST_SUITE_P(
    IniFile, DamagedFiles,
    ::testing::Values(
        DamagedFile{"empty", "", 7},
        DamagedFile{"binary_garbage", Garbage(), 7},
        DamagedFile{"garbage_after_good_lines", "[settings]\nvolume=12\n" + Garbage(), 12},
        DamagedFile{"truncated_in_a_key", "[settings]\nvolume=12\nForma", 12},
        DamagedFile{"truncated_in_a_section_name", "[settings]\nvolume=12\n[formatIn", 12},
        DamagedFile{"huge_line", "[settings]\nvolume=12\njunk=" + std::string(1 << 20, 'z') + "\n", 12},
        DamagedFile{"huge_line_without_equals", "[settings]\n" + std::string(1 << 20, 'q') + "\nvolume=12\n", 12},
        DamagedFile{"no_sections", "volume=12\nmute=1\n", 7},
        DamagedFile{"duplicate_keys", "[settings]\nvolume=12\nvolume=40\n[Settings]\nVOLUME=50\n", 12},
        DamagedFile{"not_a_number", "[settings]\nvolume=loud\n", 7},
        DamagedFile{"crlf_lines", "[settings]\r\nvolume=12\r\n", 12}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes under differently cased section and key names reach the same entry. The earlier value
// "/x" is gone from the raw file, so the key was replaced rather than added twice.
TEST(IniFile, NamesMatchWithoutRegardToLetterCase) {
  test::ScratchDir dir;
  TIniFile ini(dir.File("a.ini"));
  ASSERT_TRUE(ini.WriteString("Settings", "snapOutPutDir", "/x"));
  ASSERT_TRUE(ini.WriteInteger("settings", "Priority", 3));
  EXPECT_EQ(ini.ReadString("SETTINGS", "SnapOutPutDir", ""), "/x");
  EXPECT_EQ(ini.ReadInteger("settings", "priority", 1), 3);
  ASSERT_TRUE(ini.WriteString("settings", "SNAPOUTPUTDIR", "/y"));
  EXPECT_EQ(ini.ReadString("settings", "snapoutputdir", ""), "/y");
  // one key, written once
  const std::string text = ReadFile(dir.File("a.ini"));
  EXPECT_EQ(text.find("/x"), std::string::npos);
}

// rfind(...,0)==0 checks that the file still starts with the comment. A directory count of 1 means
// only settings.ini is left in the folder.
TEST(IniFile, WriteKeepsOtherKeysSectionsAndComments) {
  test::ScratchDir dir;
  const std::string path = dir.File("a.ini");
  WriteFile(path, "; shipped\n[settings]\nOutPutDir=/data/out\nvolume=99\n[formatInfo203]\nparaVideoSize=640x480\n");
  TIniFile ini(path);
  ASSERT_TRUE(ini.WriteInteger("settings", "volume", 5));
  ASSERT_TRUE(ini.WriteBool("lstformat", "2", false));
  EXPECT_EQ(ini.ReadString("settings", "OutPutDir", ""), "/data/out");
  EXPECT_EQ(ini.ReadInteger("settings", "volume", 0), 5);
  EXPECT_EQ(ini.ReadString("formatInfo203", "paraVideoSize", ""), "640x480");
  EXPECT_FALSE(ini.ReadBool("lstformat", "2", true));
  EXPECT_EQ(ReadFile(path).rfind("; shipped", 0), 0u);
  // no temporary files are left behind
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// A directory standing where the file should be reads as defaults, refuses the write and is still
// a directory afterwards. A file in a missing folder also refuses the write, and that folder is
// not created.
TEST(IniFile, FailedWritesLeaveTheFileAsItWas) {
  test::ScratchDir dir;
  // a folder where the file should be cannot be read, so it is not replaced
  std::filesystem::create_directory(dir.File("folder.ini"));
  TIniFile unreadable(dir.File("folder.ini"));
  EXPECT_EQ(unreadable.ReadString("settings", "volume", "d"), "d");
  EXPECT_FALSE(unreadable.WriteString("settings", "volume", "1"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.ini")));

  // a file inside a folder that does not exist
  TIniFile nowhere(dir.File("missing/settings.ini"));
  EXPECT_FALSE(nowhere.WriteString("settings", "volume", "1"));
  EXPECT_EQ(nowhere.ReadInteger("settings", "volume", 4), 4);
}

// Writes through a relative link, and through a link to that link, land in the real file. Both
// links stay links, and the other keys remain readable. A dangling link gets its file created at
// the place it points to.
TEST(IniFile, AWriteThroughASymbolicLinkKeepsTheLink) {
  test::ScratchDir dir;
  std::filesystem::create_directory(dir.File("real"));
  WriteFile(dir.File("real/settings.ini"), "[settings]\nvolume=3\n");
  std::filesystem::create_symlink("real/settings.ini", dir.File("link.ini"));  // relative, as users make them
  std::filesystem::create_symlink(dir.File("link.ini"), dir.File("link2.ini"));  // a link to the link
  for (const char* name : {"link.ini", "link2.ini"}) {
    TIniFile ini(dir.File(name));
    ASSERT_TRUE(ini.WriteString("settings", "mute", name)) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File(name))) << name;
    EXPECT_EQ(TIniFile(dir.File("real/settings.ini")).ReadString("settings", "mute", ""), name);
    EXPECT_EQ(ini.ReadInteger("settings", "volume", 0), 3);
  }
  // a link whose file is still missing: the file is made where the link points
  std::filesystem::create_symlink("real/new.ini", dir.File("dangling.ini"));
  ASSERT_TRUE(TIniFile(dir.File("dangling.ini")).WriteInteger("settings", "volume", 9));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("dangling.ini")));
  EXPECT_EQ(TIniFile(dir.File("real/new.ini")).ReadInteger("settings", "volume", 0), 9);
}

// Values with line breaks or leading and trailing spaces read back exactly. The text
// "[settings]\nvolume=99" inside a value does not change volume, which still reads 5.
TEST(IniFile, ValuesWithLineBreaksReadBackWholeAndBreakNothing) {
  test::ScratchDir dir;
  TIniFile ini(dir.File("a.ini"));
  const std::string folders[] = {"/home/u/two\nlines", "/home/u/x\n[settings]\nvolume=99", " lead and trail "};
  for (const std::string& folder : folders) {
    ASSERT_TRUE(ini.WriteValues("settings", {{"volume", "5"}, {"OutPutDir", folder}, {"mute", "1"}}));
    EXPECT_EQ(ini.ReadString("settings", "OutPutDir", ""), folder);
    EXPECT_EQ(ini.ReadInteger("settings", "volume", 0), 5);
    EXPECT_EQ(ini.ReadInteger("settings", "mute", 0), 1);
  }
}

// Integers may carry surrounding spaces and a sign. Trailing letters, an empty value or a number
// above 2,147,483,647 give the default -5. For booleans only "0" reads false. Text that is not a
// number also gives true here, but that equals the default, so this table cannot tell whether it
// was parsed.
TEST(IniFile, IntegerAndBooleanRules) {
  struct Case {
    const char* stored;
    int integer;  // read with default -5
    bool boolean;  // read with default true
  };
  const Case cases[] = {{"0", 0, false}, {"1", 1, true}, {"2", 2, true}, {" 42 ", 42, true}, {"-3", -3, true},
                        {"+8", 8, true}, {"abc", -5, true}, {"", -5, true}, {"12abc", -5, true},
                        {"99999999999", -5, true}};
  test::ScratchDir dir;
  TIniFile ini(dir.File("a.ini"));
  for (const Case& c : cases) {
    ASSERT_TRUE(ini.WriteString("s", "k", c.stored));
    EXPECT_EQ(ini.ReadInteger("s", "k", -5), c.integer) << c.stored;
    EXPECT_EQ(ini.ReadBool("s", "k", true), c.boolean) << c.stored;
  }
}

}  // namespace
}  // namespace quadrel
