// The job list in the main window: Add through the file chooser, drops, the
// check commands, Remove and Clear, the menus' enabling rules, the double click,
// and the Add dialog's filters.
#include <QAction>
#include <QHeaderView>
#include <QMimeData>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "batch/JobList.h"
#include "batch/MediaFolder.h"
#include "ui/JobListView.h"
#include "ui/MediaFiles.h"
#include "ui/WinMain.h"
#include "ui/WindowTest.h"

namespace quadrel {
namespace {

using test::MediaFile;

class JobListWindow : public test::WindowTest {
 protected:
  JobListWindow() {
    window.show();
    window.SetFileChooser([this] { return chosen; });
  }
  std::vector<bool> CheckedRows() {
    std::vector<bool> rows;
    for (int i = 0; i < window.Jobs().Count(); ++i) rows.push_back(window.Jobs().Checked(i));
    return rows;
  }
  QRect CellRect(int row, int column) {
    JobListView* view = window.JobListWidget();
    return view->visualRect(view->model()->index(row, column));
  }

  WinMain window;
  QStringList chosen;
};

// Five chosen entries give two jobs: the second copy of the AVI, the media folder and the
// unreadable file are all left out, and nothing here reports them.
TEST_F(JobListWindow, AddFillsTheFiveColumnsAndSkipsDuplicatesFoldersAndUnreadableFiles) {
  const QString avi = QString::fromStdString(MediaFile("clip_mpeg4_mp3.avi"));
  chosen = {avi, QString::fromStdString(MediaFile("clip_h264_aac.mp4")), avi,
            QString::fromStdString(test::MediaDir().string()), QString::fromStdString(MediaFile("not_media.avi"))};
  // Add runs through the fixture's chooser, so the list receives exactly the entries in chosen, in
  // that order.
  window.Actions().add->trigger();

  JobList& jobs = window.Jobs();
  ASSERT_EQ(jobs.Count(), 2);
  // The first added row becomes both the job list's selection and the view's current index.
  EXPECT_EQ(jobs.Selected(), 0);
  EXPECT_EQ(window.JobListWidget()->currentIndex().row(), 0);
  QAbstractItemModel* model = window.JobListWidget()->model();
  ASSERT_EQ(model->columnCount(), 5);
  const std::vector<std::string> captions = {"Source", "Length", "Trimmed Length", "Destination File", "Progress"};
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString().toStdString(), captions[c]);
    // Each column's width comes from kJobColumns, so changing a width there changes only this
    // expectation, not the captions.
    EXPECT_EQ(window.JobListWidget()->columnWidth(c), kJobColumns[c].Width);
  }
  EXPECT_EQ(model->index(0, 0).data().toString(), avi);
  EXPECT_EQ(model->index(0, 1).data().toString(), "3");
  // The job is untrimmed, so Trimmed Length shows the same text as Length.
  EXPECT_EQ(model->index(0, 2).data().toString(), "3");
  // The destination is the source's stem followed by "_(new)_ipod.mp4", with no folder shown.
  EXPECT_EQ(model->index(0, 3).data().toString(), "clip_mpeg4_mp3_(new)_ipod.mp4");
  // Progress stays empty until a batch runs.
  EXPECT_EQ(model->index(0, 4).data().toString(), "");
  EXPECT_EQ(CheckedRows(), (std::vector<bool>{true, true}));
  test::SaveScreen(window, "main-two-jobs");
}

TEST_F(JobListWindow, CheckCommandsCheckBoxesRemoveAndClear) {
  chosen = {QString::fromStdString(MediaFile("clip_mpeg4_mp3.avi")),
            QString::fromStdString(MediaFile("clip_h264_aac.mp4")),
            QString::fromStdString(MediaFile("clip_wmv2_wmav2.wmv"))};
  window.AddCommand();
  ASSERT_EQ(window.Jobs().Count(), 3);
  const TMainActions& a = window.Actions();

  // a press on a row's box flips it; the rest of the row only selects it
  JobListView* view = window.JobListWidget();
  // The click lands on the centre of the check box that JobRowDelegate draws inside cell (1, 0),
  // so only row 1's box flips.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, JobRowDelegate::CheckBoxRect(CellRect(1, 0)).center());
  EXPECT_EQ(CheckedRows(), (std::vector<bool>{true, false, true}));
  // A click elsewhere in a row, here column 3 of row 2, selects that row and leaves every box as
  // it was.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CellRect(2, 3).center());
  EXPECT_EQ(window.Jobs().Selected(), 2);
  EXPECT_EQ(CheckedRows(), (std::vector<bool>{true, false, true}));

  // Reverse Check flips every row: {true, false, true} becomes {false, true, false}.
  a.reverseCheck->trigger();
  EXPECT_EQ(CheckedRows(), (std::vector<bool>{false, true, false}));
  a.check->trigger();  // the selected row
  EXPECT_EQ(CheckedRows(), (std::vector<bool>{false, true, true}));
  a.uncheckAll->trigger();
  EXPECT_EQ(CheckedRows(), (std::vector<bool>{false, false, false}));
  a.checkAll->trigger();
  // Check All gives {true, true, true}, then Uncheck clears only the selected row 2: {true, true,
  // false}.
  a.uncheck->trigger();
  EXPECT_EQ(CheckedRows(), (std::vector<bool>{true, true, false}));
  // Space on the view toggles the selected row's box, so row 2 is checked again.
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_EQ(CheckedRows(), (std::vector<bool>{true, true, true}));

  // Remove of the last row selects the new last row; Clear empties and drops the columns
  int stops = 0;
  // Remove and Clear each stop the preview once before they change the list, so the count ends at
  // 2.
  window.StopPreview = [&] { ++stops; };
  // Removing row 2, the last one, moves the selection and the view's current index to the new last
  // row, 1.
  a.remove->trigger();
  EXPECT_EQ(window.Jobs().Count(), 2);
  EXPECT_EQ(window.Jobs().Selected(), 1);
  EXPECT_EQ(view->currentIndex().row(), 1);
  a.clear->trigger();
  EXPECT_TRUE(window.Jobs().Empty());
  // With no rows, the model falls back to a single column and the header is hidden.
  EXPECT_EQ(view->model()->columnCount(), 1);
  EXPECT_TRUE(view->isHeaderHidden());
  EXPECT_EQ(stops, 2);
  // After Clear nothing is selected, so Remove returns before it stops the preview.
  a.remove->trigger();  // nothing selected: nothing happens
  EXPECT_EQ(stops, 2);
}

TEST_F(JobListWindow, MenusFollowTheListAndTheSelection) {
  const TMainActions& a = window.Actions();
  const auto editItems = {a.crop, a.trim, a.effects, a.checkAll, a.uncheckAll, a.reverseCheck, a.check, a.uncheck};
  const auto popupItems = {a.popupCrop, a.popupTrim, a.popupEffects, a.popupVideoInfo, a.popupRemove, a.popupClear,
                           a.popupStart};
  const auto expectEnabled = [&](bool enabled) {
    // Emitting aboutToShow runs the Edit menu's enabling. The pop-up's enabling is called
    // directly, with whether a row is selected.
    emit a.editMenu->aboutToShow();
    for (QAction* item : editItems) EXPECT_EQ(item->isEnabled(), enabled) << item->text().toStdString();
    EnablePopupMenu(a, window.Jobs().Selected() >= 0);
    for (QAction* item : popupItems) EXPECT_EQ(item->isEnabled(), enabled) << item->text().toStdString();
    // Add in the pop-up stays enabled in every state, even on an empty list.
    EXPECT_TRUE(a.popupAdd->isEnabled());
  };
  expectEnabled(false);  // empty list
  chosen = {QString::fromStdString(MediaFile("clip_mpeg4_mp3.avi"))};
  window.AddCommand();
  expectEnabled(true);
  // Clearing the view's current index also leaves the job list with no selection, while its rows
  // remain.
  window.JobListWidget()->selectionModel()->clearCurrentIndex();
  EXPECT_EQ(window.Jobs().Selected(), -1);
  expectEnabled(false);  // rows, but none selected

  // the editing commands reach their dialogs (stopping the preview first) only with a selection
  std::vector<std::string> calls;
  window.StopPreview = [&] { calls.push_back("stop"); };
  window.OnTrim = [&] { calls.push_back("trim"); };
  window.OnCrop = [&] { calls.push_back("crop"); };
  // With OnEffects unset, Effects only stops the preview, which gives the final "stop" in the
  // expected calls.
  window.OnEffects = nullptr;
  // Without a selection, Trim neither stops the preview nor opens its dialog.
  a.trim->trigger();
  EXPECT_TRUE(calls.empty());
  window.Jobs().Select(0);
  // Select changes only the job list, so ShowSelection carries that selection over to the view
  // before the menus are checked.
  window.JobListWidget()->ShowSelection();
  expectEnabled(true);
  a.popupTrim->trigger();
  a.crop->trigger();
  a.effects->trigger();  // unset: only the preview stops
  EXPECT_EQ(calls, (std::vector<std::string>{"stop", "trim", "stop", "crop", "stop"}));

  int played = -1;
  window.OnPlayRow = [&](int row) { played = row; };
  // A double click anywhere in row 0, here on column 2, plays that row.
  QTest::mouseDClick(window.JobListWidget()->viewport(), Qt::LeftButton, {}, CellRect(0, 2).center());
  EXPECT_EQ(played, 0);
}

TEST_F(JobListWindow, DroppedFoldersAddTheirMediaFilesInNameOrder) {
  test::ScratchDir drop;
  namespace fs = std::filesystem;
  fs::create_directories(drop.Path() / "b_sub");
  fs::copy_file(MediaFile("clip_h264_aac.mp4"), drop.Path() / "b_sub" / "c.mp4");
  fs::copy_file(MediaFile("clip_mpeg4_mp3.avi"), drop.Path() / "a.AVI");
  // The folder holds a.AVI, with an upper-case ending, b.wav, b_sub/c.mp4 and notes.txt, which is
  // not media and is left out.
  fs::copy_file(MediaFile("audio_mono.wav"), drop.Path() / "b.wav");
  std::ofstream(drop.Path() / "notes.txt") << "not media";
  const std::string single = MediaFile("clip_wmv2_wmav2.wmv");

  QMimeData data;
  // The single file is dropped first, then the folder. The expected order follows name order:
  // "b.wav" comes before "b_sub" because '.' sorts before '_', so the subfolder's c.mp4 comes
  // last.
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(single)), QUrl::fromLocalFile(drop.Path().c_str())});
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(&window, &enter);
  // The window must accept the drag enter before the drop that follows is delivered.
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop_(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(&window, &drop_);

  std::vector<std::string> captions;
  for (int i = 0; i < window.Jobs().Count(); ++i) captions.push_back(window.Jobs().Caption(i));
  EXPECT_EQ(captions, (std::vector<std::string>{single, drop.File("a.AVI"), drop.File("b.wav"), drop.File("b_sub/c.mp4")}));
}

TEST(AddFilesDialogFilter, TheFirstFilterListsWhatAFolderGivesAndTheOthersOnlyThat) {
  // The Add dialog's filter string separates its filters with ";;", as QFileDialog expects.
  const QStringList filters = AddFilesDialogFilter().split(";;");
  ASSERT_GT(filters.size(), 5);
  EXPECT_TRUE(filters[0].startsWith("All media files ("));
  // the product's own filters keep their captions, word for word
  EXPECT_TRUE(filters[1].startsWith("Windows Media files (*.wmv,*.asf) "));
  EXPECT_TRUE(filters[5].startsWith("MPEG-4 Audio files (*.m4a) "));
  // The expression captures only the last parenthesised group at the end of a filter, so a caption
  // such as "(*.wmv,*.asf)" is not read as patterns.
  const QRegularExpression patterns(R"(\(([^()]*)\)$)");
  const auto patternsOf = [&](const QString& filter) {
    const QStringList list = patterns.match(filter).captured(1).split(' ', Qt::SkipEmptyParts);
    return std::set<QString>(list.begin(), list.end());
  };
  std::set<QString> others;
  for (int i = 1; i < filters.size(); ++i) {
    const auto own = patternsOf(filters[i]);
    EXPECT_FALSE(own.empty()) << filters[i].toStdString();
    others.insert(own.begin(), own.end());
  }
  // "All media files" shows exactly the files a dropped or added folder gives.
  const std::set<QString> all = patternsOf(filters[0]);
  // Every pattern in the other filters must also appear in "All media files".
  EXPECT_TRUE(std::includes(all.begin(), all.end(), others.begin(), others.end()));
  EXPECT_EQ(all.size(), MediaEndings().size());
  // Each pattern loses its first character, is upper-cased and gets an "x" in front. "*.avi"
  // becomes "x.AVI", which must count as a media file name, so upper-case endings are accepted.
  for (const QString& pattern : all) EXPECT_TRUE(IsMediaFileName("x" + pattern.mid(1).toUpper().toStdString()));
}

}  // namespace
}  // namespace quadrel
