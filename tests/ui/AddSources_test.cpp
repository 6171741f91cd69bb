// Add and Add Folder choose sources: Add Folder asks for a folder to read (never
// the output folder's question, and a folder nobody may write to is as good as
// any), and both dialogs open where the last of them took files from.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <filesystem>

#include "batch/JobList.h"
#include "ui/WinMain.h"
#include "ui/WindowTest.h"

namespace quadrel {
namespace {

namespace fs = std::filesystem;

class AddSources : public test::WindowTest {
 protected:
  AddSources() {
    window.SetFolderChooser([this] {
      ++outputPickerAsked;
      return std::string();
    });
  }
  WinMain window;
  int outputPickerAsked = 0;
};

TEST_F(AddSources, AddFolderTakesTheClipsOfAReadOnlyFolderFromTheFileMenuAndThePopUp) {
  test::ScratchDir media;
  const fs::path folder = media.Path() / "disc";
  fs::create_directories(folder / "extras");
  fs::copy_file(test::MediaFile("clip_mpeg4_mp3.avi"), folder / "b.avi");
  fs::copy_file(test::MediaFile("clip_h264_aac.mp4"), folder / "extras" / "a.mp4");
  const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  for (const fs::path& p : {folder / "extras", folder}) fs::permissions(p, write, fs::perm_options::remove);
  struct Writable {  // again at the end, so the scratch folder can go
    fs::path folder;
    ~Writable() {
      for (const fs::path& p : {folder, folder / "extras"}) fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
    }
  } writable{folder};
  int asked = 0;
  window.SetSourceFolderChooser([&] {
    ++asked;
    return folder.string();
  });

  window.Actions().addFolder->trigger();
  ASSERT_EQ(window.Jobs().Count(), 2);
  EXPECT_EQ(window.Jobs().Caption(0), (folder / "b.avi").string());
  EXPECT_EQ(window.Jobs().Caption(1), (folder / "extras" / "a.mp4").string());
  window.Actions().popupAddFolder->trigger();  // the same clips again: nothing new
  EXPECT_EQ(window.Jobs().Count(), 2);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(outputPickerAsked, 0);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(AddSources, BothDialogsOpenWhereTheLastOfThemTookFilesFromElseAtHome) {
  test::ScratchDir media;
  fs::create_directories(media.Path() / "clips");
  fs::copy_file(test::MediaFile("clip_mpeg4_mp3.avi"), media.Path() / "clips" / "c.avi");
  EXPECT_EQ(window.SourceStartFolder(), home.Path().string());

  window.SetFileChooser([] { return QStringList{QString::fromStdString(test::MediaFile("audio_mono.wav"))}; });
  window.Actions().add->trigger();
  EXPECT_EQ(window.SourceStartFolder(), fs::path(test::MediaFile("audio_mono.wav")).parent_path().string());

  window.SetSourceFolderChooser([&] { return (media.Path() / "clips").string(); });
  window.Actions().addFolder->trigger();
  EXPECT_EQ(window.SourceStartFolder(), (media.Path() / "clips").string());

  // Nothing chosen: the place stays.
  window.SetFileChooser([] { return QStringList{}; });
  window.Actions().add->trigger();
  window.SetSourceFolderChooser([] { return std::string(); });
  window.Actions().addFolder->trigger();
  EXPECT_EQ(window.SourceStartFolder(), (media.Path() / "clips").string());
  EXPECT_EQ(window.Jobs().Count(), 2);
}

// The window's own dialogs: a file dialog for Add and a folder dialog for Add
// Folder, each opening at the start folder; both are cancelled here.
TEST_F(AddSources, AddAndAddFolderOpenTheirOwnDialogsAtTheStartFolder) {
  const struct {
    QAction* action;
    QString title;
    bool foldersOnly;
  } cases[] = {{window.Actions().add, "Add", false}, {window.Actions().addFolder, "Add Folder", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    QString title, directory;
    bool foldersOnly = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      title = dialog->windowTitle();
      directory = dialog->directory().absolutePath();
      foldersOnly = dialog->fileMode() == QFileDialog::Directory;
      timer.stop();
      dialog->reject();
    });
    timer.start(20);
    c.action->trigger();
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(directory.toStdString(), home.Path().string());
    EXPECT_EQ(foldersOnly, c.foldersOnly);
  }
  EXPECT_EQ(window.Jobs().Count(), 0);
  EXPECT_EQ(outputPickerAsked, 0);
}

}  // namespace
}  // namespace quadrel
