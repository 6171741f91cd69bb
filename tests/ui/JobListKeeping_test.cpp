// The main window keeps its job list: a new window shows the list of the last
// one with every edit and result, a damaged list file gives one message; Add
// Folder adds a folder's media files.
#include <QAction>
#include <filesystem>
#include <fstream>

#include "batch/JobList.h"
#include "batch/JobListFile.h"
#include "ui/WinMain.h"
#include "ui/WindowTest.h"

namespace quadrel {
namespace {

namespace fs = std::filesystem;

class JobListKeeping : public test::WindowTest {};

TEST_F(JobListKeeping, ANewWindowShowsTheListOfTheLastOne) {
  {
    WinMain window;
    window.SetFileChooser([] {
      return QStringList{QString::fromStdString(test::MediaFile("clip_mpeg4_mp3.avi")),
                         QString::fromStdString(test::MediaFile("audio_mono.wav"))};
    });
    window.Actions().add->trigger();
    ASSERT_EQ(window.Jobs().Count(), 2);
    window.Jobs().Record(0).Brightness = 300;
    window.Jobs().Record(0).Layers.push_back(TWmRec{});
    window.Jobs().Record(0).Layers.back().Text = "kept";
    window.Jobs().SetChecked(1, false);  // saves the whole list, the edit above with it
  }
  WinMain again;
  ASSERT_EQ(again.Jobs().Count(), 2);
  EXPECT_EQ(again.Jobs().Caption(0), test::MediaFile("clip_mpeg4_mp3.avi"));
  EXPECT_TRUE(again.Jobs().Checked(0));
  EXPECT_FALSE(again.Jobs().Checked(1));
  EXPECT_EQ(again.Jobs().Record(0).Brightness, 300);
  ASSERT_EQ(again.Jobs().Record(0).Layers.size(), 1u);
  EXPECT_EQ(again.Jobs().Record(0).Layers[0].Text, "kept");
  EXPECT_TRUE(Texts().empty());
}

TEST_F(JobListKeeping, ADamagedListFileIsSetAsideWithOneMessage) {
  std::ofstream(config.File(kJobListFileName)) << "{ not a list";
  WinMain window;
  EXPECT_EQ(window.Jobs().Count(), 0);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find("set aside"), std::string::npos);
  EXPECT_TRUE(fs::exists(config.File(std::string(kJobListFileName) + ".damaged")));
}

TEST_F(JobListKeeping, AddFolderAddsItsMediaFilesFromTheFileMenuAndThePopUp) {
  test::ScratchDir folder;
  fs::create_directories(folder.Path() / "sub");
  fs::copy_file(test::MediaFile("clip_mpeg4_mp3.avi"), folder.Path() / "sub" / "b.avi");
  fs::copy_file(test::MediaFile("audio_mono.wav"), folder.Path() / "a.wav");
  std::ofstream(folder.Path() / "notes.txt") << "not media";
  WinMain window;
  window.SetSourceFolderChooser([&folder] { return folder.Path().string(); });
  window.Actions().addFolder->trigger();
  ASSERT_EQ(window.Jobs().Count(), 2);
  EXPECT_EQ(window.Jobs().Caption(0), (folder.Path() / "a.wav").string());
  EXPECT_EQ(window.Jobs().Caption(1), (folder.Path() / "sub" / "b.avi").string());
  window.Actions().popupAddFolder->trigger();  // the same files again: nothing new
  EXPECT_EQ(window.Jobs().Count(), 2);
}

}  // namespace
}  // namespace quadrel
