// Snapshot files: which files the preferences choose, where they go, and that
// they decode back to the picture.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/SettingsStore.h"
#include "common/MessagesDouble.h"
#include "common/ScopedEnv.h"
#include "common/TestMedia.h"
#include "edit/JpegFile.h"
#include "edit/SnapshotFiles.h"
#include "engine/support/BmpFile.h"

namespace quadrel {
namespace {

namespace fs = std::filesystem;

// A smooth gradient, so that lossy JPEG stays within a small error. At 64 wide, blue runs 0, 3, 7
// and on up to 251.
Bitmap24 Gradient(int w, int h) {
  Bitmap24 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.Row(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x * 255 / w);  // blue grows to the right
      p[1] = static_cast<uint8_t>(y * 255 / h);  // green grows downwards
      p[2] = 200;
    }
  return b;
}

// Decodes a JPEG file into a bitmap with the JPEG library (empty on failure).
Bitmap24 DecodeJpeg(const std::string& file) {
  // Returns an empty bitmap only when the file cannot be opened. Decoding uses libjpeg's default
  // error handler.
  Bitmap24 out;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"), std::fclose);
  if (!f) return out;
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f.get());
  jpeg_read_header(&info, TRUE);
  // Asks libjpeg for RGB. The loop then reverses each triple into the blue, green, red order of
  // Bitmap24.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out.Resize(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  std::vector<uint8_t> row(info.output_width * 3);
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    for (int x = 0; x < out.Width(); ++x) {
      out.Row(y)[3 * x] = row[3 * x + 2];
      out.Row(y)[3 * x + 1] = row[3 * x + 1];
      out.Row(y)[3 * x + 2] = row[3 * x];
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return out;
}

// The largest difference of any byte of two pictures of one size.
int MaxDifference(const Bitmap24& a, const Bitmap24& b) {
  // 256 exceeds any byte difference, so a size mismatch fails every bound the tests use.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 256;
  int most = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < 3 * a.Width(); ++x) most = std::max(most, std::abs(a.Row(y)[x] - b.Row(y)[x]));
  return most;
}

class SnapshotFiles : public ::testing::Test {
 protected:
  // scratch_ is declared first, so it is built before home_ and settings_ use its paths. HOME
  // points into the scratch folder, which is where the fallback folder is later expected.
  SnapshotFiles() : home_("HOME", scratch_.File("home")), settings_(scratch_.File("settings.ini")) {
    fs::create_directories(scratch_.File("home"));
    // The snaps folder is not created here; the first test expects WriteSnapshotFiles to create
    // it.
    settings_.SetSnapOutPutDir(Folder());
  }
  std::string Folder() const { return scratch_.File("snaps"); }
  bool Exists(const std::string& name) const { return fs::exists(fs::path(Folder()) / name); }
  void Store(const char* key, const char* value) { settings_.Ini().WriteString(settings_key::kSection, key, value); }

  test::ScratchDir scratch_;
  test::ScopedEnv home_;
  SettingsStore settings_;
  test::MessagesDouble messages_;
  const Bitmap24 full_ = Gradient(64, 48);
  // Half size in each direction, 32 x 24.
  const Bitmap24 small_ = StretchPicture(Gradient(64, 48), 32, 24);
};

TEST_F(SnapshotFiles, DefaultsWriteFourFilesThatDecodeToThePictures) {
  const SnapshotOutcome out = WriteSnapshotFiles(full_, small_, settings_);
  EXPECT_TRUE(out.complete);
  EXPECT_EQ(out.folder, Folder() + "/");  // the folder is created, and a separator is added
  Bitmap24 bmp;
  ASSERT_TRUE(LoadBmp24(Folder() + "/Snapshot_full.bmp", bmp));
  EXPECT_EQ(MaxDifference(bmp, full_), 0);
  ASSERT_TRUE(LoadBmp24(Folder() + "/Snapshot_small.bmp", bmp));
  EXPECT_EQ(bmp.Width(), 32);
  EXPECT_EQ(MaxDifference(bmp, small_), 0);
  // Quality 30 (the default) is lossy but keeps a smooth picture close.
  EXPECT_LT(MaxDifference(DecodeJpeg(Folder() + "/Snapshot_full.jpg"), full_), 40);
  EXPECT_LT(MaxDifference(DecodeJpeg(Folder() + "/Snapshot_small.jpg"), small_), 40);
  // A successful snapshot shows no message.
  EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(SnapshotFiles, FlagsChooseTheFiles) {
  const struct {
    const char* full;
    const char* small;
    const char* bmp;
    const char* jpg;
    std::vector<const char*> written;
  } cases[] = {
      {"1", "1", "0", "0", {}},
      {"1", "0", "1", "0", {"Snapshot_full.bmp"}},
      {"0", "1", "0", "1", {"Snapshot_small.jpg"}},
      {"2", "1", "1", "1", {"Snapshot_small.bmp", "Snapshot_small.jpg"}},  // only exactly 1 counts
  };
  // The four names come from two sizes times two formats, so flags with neither size or neither
  // format give no files.
  const char* const all[] = {"Snapshot_full.bmp", "Snapshot_small.bmp", "Snapshot_full.jpg", "Snapshot_small.jpg"};
  for (const auto& c : cases) {
    // Emptied for each case, so only files written under the current flags exist.
    fs::remove_all(Folder());
    Store(settings_key::kSnapFullSize, c.full);
    Store(settings_key::kSnapSmallSize, c.small);
    Store(settings_key::kSnapBmp, c.bmp);
    Store(settings_key::kSnapJpg, c.jpg);
    EXPECT_TRUE(WriteSnapshotFiles(full_, small_, settings_).complete);
    for (const char* name : all) {
      const bool wanted = std::find(c.written.begin(), c.written.end(), std::string(name)) != c.written.end();
      EXPECT_EQ(Exists(name), wanted) << name << " with " << c.full << c.small << c.bmp << c.jpg;
    }
  }
}

TEST_F(SnapshotFiles, QualityChangesTheJpegAndASecondSnapshotOverwrites) {
  // With BMP off only the two JPEG files are written: first at quality 100, then at quality 1 over
  // the same names.
  Store(settings_key::kSnapBmp, "0");
  Store(settings_key::kJpgCmp, "100");
  WriteSnapshotFiles(full_, small_, settings_);
  const auto best = fs::file_size(fs::path(Folder()) / "Snapshot_full.jpg");
  Store(settings_key::kJpgCmp, "1");
  WriteSnapshotFiles(Gradient(64, 48), small_, settings_);
  // The lower quality must give a smaller file.
  EXPECT_LT(fs::file_size(fs::path(Folder()) / "Snapshot_full.jpg"), best);
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 2);  // no leftovers
}

TEST_F(SnapshotFiles, AFolderThatCannotBeMadeFallsBackToTheDefault) {
  // A plain file stands where a parent folder is needed, so the snaps folder cannot be created.
  std::ofstream(scratch_.File("plain")) << "a file, not a folder";
  settings_.SetSnapOutPutDir(scratch_.File("plain") + "/snaps");
  const SnapshotOutcome out = WriteSnapshotFiles(full_, small_, settings_);
  ASSERT_EQ(messages_.Shown().size(), 1u);
  const std::string fallback = scratch_.File("home") + "/corvexa";
  EXPECT_EQ(messages_.Shown()[0].text, "Cannot create output directory:" + scratch_.File("plain") +
                                           "/snaps.It will create default directory " + fallback + "!");
  EXPECT_EQ(messages_.Shown()[0].caption, "Warning");
  EXPECT_TRUE(out.complete);
  EXPECT_TRUE(fs::exists(fallback + "/Snapshot_full.bmp"));
  // The fallback folder is also stored in the settings.
  EXPECT_EQ(settings_.SnapOutPutDir(), fallback);
}

TEST_F(SnapshotFiles, AFileThatCannotBeWrittenEndsTheSnapshotAndKeepsEarlierFiles) {
  // Writing fails at the second file. The test expects the order full BMP, small BMP, then the
  // JPEGs, with writing stopped at the first failure and one message naming the file.
  fs::create_directories(fs::path(Folder()) / "Snapshot_small.bmp");  // a folder where the file should go
  const SnapshotOutcome out = WriteSnapshotFiles(full_, small_, settings_);
  EXPECT_FALSE(out.complete);
  EXPECT_TRUE(Exists("Snapshot_full.bmp"));
  EXPECT_FALSE(Exists("Snapshot_full.jpg"));
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_NE(messages_.Shown()[0].text.find("Snapshot_small.bmp"), std::string::npos);
}

TEST_F(SnapshotFiles, NoPictureWritesNothing) {
  // With empty pictures nothing is written and the folder is not created. SaveJpeg also refuses an
  // empty bitmap.
  const SnapshotOutcome out = WriteSnapshotFiles(Bitmap24(), Bitmap24(), settings_);
  EXPECT_FALSE(out.complete);
  EXPECT_FALSE(fs::exists(Folder()));
  EXPECT_FALSE(SaveJpeg(Bitmap24(), scratch_.File("x.jpg"), 50));
}

}  // namespace
}  // namespace quadrel
