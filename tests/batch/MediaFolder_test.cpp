// Whole folders: media files only, in name order, through subfolders, with
// symbolic-link loops stopped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "batch/MediaFolder.h"
#include "common/TestMedia.h"

namespace quadrel {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Relative(const std::vector<std::string>& files, const fs::path& root) {
  std::vector<std::string> names;
  for (const std::string& f : files) names.push_back(fs::path(f).lexically_relative(root).string());
  return names;
}

TEST(MediaFolder, ListsMediaFilesInNameOrderAndStopsLinkLoops) {
  test::ScratchDir dir;
  const fs::path root = dir.Path() / "tree";
  for (const char* folder : {"tree/b", "tree/b/inner", "tree/c", "tree/empty"}) fs::create_directories(dir.Path() / folder);
  for (const char* file : {"tree/z.MP4", "tree/a.avi", "tree/notes.txt", "tree/b/clip.mkv", "tree/b/inner/clip.mkv",
                           "tree/c/clip.mkv", "tree/c/cover.jpg", "tree/c/.hidden.wav", "tree/noext"})
    std::ofstream(dir.Path() / file) << "x";
  fs::create_directory_symlink(root, root / "b" / "loop");       // back to the top
  fs::create_directory_symlink(root / "c", root / "d-link-to-c");  // c a second time
  fs::create_symlink(root / "a.avi", root / "e-link.avi");        // a link to a file counts as a file
  fs::create_directory_symlink(dir.Path() / "nowhere", root / "f-dangling");

  const FolderListing listing = MediaFilesInFolder(root.string());
  EXPECT_THAT(Relative(listing.Files, root),
              testing::ElementsAre("a.avi", "b/clip.mkv", "b/inner/clip.mkv", "c/clip.mkv",
                                   "e-link.avi", "z.MP4"));
  EXPECT_THAT(Relative(listing.SkippedLinks, root), testing::ElementsAre("b/loop", "d-link-to-c"));

  // Named files stay as named, whatever their ending; folders become their files.
  const std::vector<std::string> sources =
      ExpandFolders({(root / "notes.txt").string(), (root / "c").string(), (root / "missing.avi").string()});
  EXPECT_THAT(Relative(sources, root), testing::ElementsAre("notes.txt", "c/clip.mkv", "missing.avi"));
}

TEST(MediaFolder, MediaEndings) {
  for (const char* name : {"a.mp4", "a.M4A", "b.wmv", "c.tar.mpg", "d.webm", "e.ogg", "f.dv"})
    EXPECT_TRUE(IsMediaFileName(name)) << name;
  for (const char* name : {"a.txt", "mp4", "a.", ".mp4x", "a.jpg", "a.srt"}) EXPECT_FALSE(IsMediaFileName(name)) << name;
}

}  // namespace
}  // namespace quadrel
