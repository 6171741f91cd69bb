/*
 * Tests TFFmpegLoader, which loads the libraries of a table selected by bits, binds each library's
 * listed functions, and tries the set folder before the system's copies. When any part fails it
 * unloads the whole requested set and keeps the error in LastErrorText.
 */
#include "engine/support/FFmpegLoader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/TestMedia.h"

namespace quadrel {
namespace {

TEST(FFmpegLoaderTest, FileNamesFollowTheSonames) {
  const auto table = DefaultLibraryTable();
  // The default table holds eight libraries, named by their sonames.
  ASSERT_EQ(table.size(), 8u);
  EXPECT_EQ(table[lkAVCodec].FileName(), "libavcodec.so.59");
  EXPECT_EQ(table[lkAVUtil].FileName(), "libavutil.so.57");
  EXPECT_EQ(table[lkSWResample].FileName(), "libswresample.so.4");
  EXPECT_EQ(table[lkSDL].FileName(), "libSDL2-2.0.so.0");
}

TEST(FFmpegLoaderTest, LoadsTheEngineAndPlayerSetsFromTheSystem) {
  test::ScratchDir emptyFolder;
  TFFmpegLoader loader;
  loader.SetFolder(emptyFolder.Path().string());
  // The empty folder leaves the system's copies as the source; the player set contains the engine
  // set, so unloading SDL alone keeps the engine set loaded and breaks the player set.
  EXPECT_FALSE(loader.Loaded(kEngineLibraries));
  ASSERT_TRUE(loader.Load(kPlayerLibraries)) << loader.LastErrorText();
  EXPECT_TRUE(loader.Loaded(kEngineLibraries));
  loader.Unload(LibraryBit(lkSDL));
  EXPECT_TRUE(loader.Loaded(kEngineLibraries));
  EXPECT_FALSE(loader.Loaded(kPlayerLibraries));
}

TEST(FFmpegLoaderTest, AMissingLibraryFailsAndUnloadsTheWholeSet) {
  auto table = DefaultLibraryTable();
  // The scaler gets a name that cannot exist, so loading stops at it.
  table[lkSWScale].fileName = "libquadrel-no-such-scaler.so.1";
  TFFmpegLoader loader(table);
  loader.SetFolder("/nonexistent/LibAV");
  EXPECT_FALSE(loader.Load(kEngineLibraries));
  EXPECT_EQ(loader.LastErrorText().rfind("Load library /nonexistent/LibAV/libquadrel-no-such-scaler.so.1 error: ", 0),
            0u)
      << loader.LastErrorText();
  EXPECT_FALSE(loader.Loaded(LibraryBit(lkAVCodec)));  // loaded before the failure, unloaded again
}

TEST(FFmpegLoaderTest, ALibraryLackingAFunctionIsReportedAndStaysUnbound) {
  auto table = DefaultLibraryTable();
  // One function name that avformat lacks makes the load fail with the function and the library
  // named in the text, and neither avformat nor avcodec stays loaded.
  table[lkAVFormat].functions.push_back("avformat_no_such_function");
  TFFmpegLoader loader(table);
  EXPECT_FALSE(loader.Load(kEngineLibraries));
  EXPECT_EQ(loader.LastErrorText().rfind("Load function avformat_no_such_function@libavformat.so.59 error: ", 0), 0u)
      << loader.LastErrorText();
  EXPECT_FALSE(loader.Loaded(LibraryBit(lkAVFormat)));
  EXPECT_FALSE(loader.Loaded(LibraryBit(lkAVCodec)));
}

TEST(FFmpegLoaderTest, ALibraryInTheFolderIsTakenFromThereBeforeTheSystem) {
  // the folder holds a broken file under avutil's soname: the loader must try that
  // file (and fail on it) instead of quietly taking the system's library
  test::ScratchDir folder;
  { std::ofstream(folder.File("libavutil.so.57")) << "not a library"; }
  TFFmpegLoader loader;
  // The folder is given with a trailing slash, and the reported path must still equal the scratch
  // file's path.
  loader.SetFolder(folder.Path().string() + "/");
  EXPECT_FALSE(loader.Load(LibraryBit(lkAVUtil)));
  EXPECT_EQ(loader.LastErrorText().rfind("Load library " + folder.File("libavutil.so.57") + " error: ", 0), 0u)
      << loader.LastErrorText();
}

}  // namespace
}  // namespace quadrel
