/*
 * Drives the program's windows through their real widgets. It covers the cover splash's size and
 * its closing after the main window shows, the About box's text, and the main window's captions,
 * menus and skin commands. It also covers the format picker, the exit question and the restore
 * step that runs once per real showing. The MainWindow fixture points HOME and the config folder
 * at scratch folders, so each test reads and writes settings only there, and the Messages double
 * answers the exit question. The last tests check the Qt dispatcher that carries calls from worker
 * threads to the GUI thread and returns their exceptions.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QShowEvent>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <filesystem>
#include <thread>

#include "app/SettingsStore.h"
#include "common/MessagesDouble.h"
#include "common/ScopedEnv.h"
#include "common/TestMedia.h"
#include "ui/PlayerSurfaceWidget.h"
#include "ui/QtMainThread.h"
#include "ui/FormatPickerList.h"
#include "ui/Skins.h"
#include "ui/UiTestApp.h"
#include "ui/WinAbout.h"
#include "ui/WinCover.h"
#include "ui/WinMain.h"

namespace quadrel {
namespace {

TEST(WinCover, BuiltInPictureOrTheCoverFileBesideTheProgram) {
  test::UiApp();
  test::ScratchDir exe;
  // With no skin/quadrelcover.jpg beside the program folder, the built-in picture sets the size to
  // 399x239.
  WinCover builtIn(exe.Path().string());
  builtIn.show();
  EXPECT_EQ(builtIn.size(), QSize(399, 239));
  test::SaveScreen(builtIn, "splash");

  // A 500x300 JPEG written to skin/quadrelcover.jpg makes the second cover take that picture's
  // size instead.
  std::filesystem::create_directory(exe.File("skin"));
  QImage cover(500, 300, QImage::Format_RGB32);
  cover.fill(Qt::darkCyan);
  ASSERT_TRUE(cover.save(QString::fromStdString(exe.File("skin/quadrelcover.jpg")), "JPG"));
  WinCover fromFile(exe.Path().string());
  fromFile.show();
  EXPECT_EQ(fromFile.size(), QSize(500, 300));
}

TEST(WinCover, ClosesOnTheFirstTickAfterTheMainWindowShows) {
  test::UiApp();
  test::ScratchDir exe;
  WinCover cover(exe.Path().string());
  QWidget main;
  cover.WatchMainWindow(&main);
  cover.show();
  // More than a second passes with the watched window hidden, and the cover must stay up.
  QTest::qWait(1100);
  EXPECT_TRUE(cover.isVisible());
  main.show();
  // Once the main window shows, QTRY polls for up to 2.5 s for the cover to close on its next
  // tick.
  QTRY_VERIFY_WITH_TIMEOUT(!cover.isVisible(), 2500);
}

TEST(WinAbout, ShowsTheProductLineAndTheWebSite) {
  test::UiApp();
  TGlobalObject global;
  global.SetProductTitle(kProductTitle);
  global.SetVersionText(" 3.600 ");
  global.SetWebSiteAddress(kWebSiteAddress);
  WinAbout about(global);
  about.show();
  EXPECT_EQ(about.size(), QSize(330, 177));
  EXPECT_EQ(about.windowTitle(), "About");
  // The expected line keeps the trailing space of the version text set above.
  EXPECT_EQ(about.ProductLine(), "Varnel Quadrel Converter 3.600 ");
  EXPECT_TRUE(about.LinkText().contains(kWebSiteAddress));
  test::SaveScreen(about, "about");
}

// A main window over its own config folder and home folder.
class MainWindow : public ::testing::Test {
 protected:
  // The application object must exist before any widget is built.
  MainWindow() { test::UiApp(); }
  test::ScratchDir home;
  test::ScopedEnv homeEnv{"HOME", home.Path().string()};
  test::ScratchDir config;
  test::ScopedEnv configEnv{"QUADREL_CONFIG_DIR", config.Path().string()};
  test::MessagesDouble messages;
};

// Separators become "-" and the & markers are kept, so a whole menu layout compares as one vector.
std::vector<std::string> Captions(const QMenu* menu) {
  std::vector<std::string> captions;
  for (const QAction* action : menu->actions()) captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
  return captions;
}

TEST_F(MainWindow, CaptionMenusAndTheRestoredSettings) {
  WinMain window;
  window.show();
  EXPECT_EQ(window.windowTitle(), "Varnel Quadrel Converter 3.600 ");
  EXPECT_EQ(window.size(), QSize(786, 480));
  EXPECT_EQ(window.FolderFieldText().toStdString(), home.File("corvexa"));
  EXPECT_EQ(window.FormatFieldText(), "H.264/MPEG-4 AVC Video (*.mp4)");
  EXPECT_EQ(window.VolumeValue(), 0);
  const TMainActions& a = window.Actions();
  EXPECT_EQ(Captions(a.fileMenu), (std::vector<std::string>{"&Add", "Add &Folder", "&Remove", "&Clear", "&Start", "-", "&Exit"}));
  EXPECT_EQ(Captions(a.editMenu),
            (std::vector<std::string>{"&Crop", "&Trim", "&Video Effect && Water Mark", "-", "&Check All",
                                      "&Uncheck All", "&Reverse Check", "-", "C&heck", "U&ncheck"}));
  EXPECT_EQ(Captions(a.skinMenu),
            (std::vector<std::string>{"Default", "Gray", "Orange", "Purple", "Red", "Green", "Light blue"}));
  EXPECT_EQ(Captions(a.helpMenu),
            (std::vector<std::string>{"&Help", "-", "&Web Site", "&Support and Contact", "&About"}));
  EXPECT_EQ(Captions(a.popupMenu),
            (std::vector<std::string>{"&Crop", "&Trim", "&Video Effect && Water Mark", "-", "Add", "Add Folder",
                                      "Remove", "Clear", "Start", "-", "Video Infomation"}));
  // with an empty list the editing and checking commands are disabled
  EnableEditMenu(a, false);
  EXPECT_FALSE(a.trim->isEnabled());
  EXPECT_FALSE(a.check->isEnabled());
  EnablePopupMenu(a, false);
  // Add stays enabled in the disabled popup because it needs no selected entry.
  EXPECT_TRUE(a.popupAdd->isEnabled());
  EXPECT_FALSE(a.popupStart->isEnabled());
  EnableEditMenu(a, true);
  EnablePopupMenu(a, true);
  EXPECT_TRUE(a.trim->isEnabled());
  EXPECT_TRUE(a.popupTrim->isEnabled());
  test::SaveScreen(window, "main");
}

TEST_F(MainWindow, SkinCommandsApplyAndStoreTheSkin) {
  WinMain window;
  window.show();
  EXPECT_EQ(CurrentSkin(), 0);
  window.Actions().skins[4]->trigger();
  EXPECT_EQ(CurrentSkin(), 4);
  // The window stays visible after the skin change and the action shows as checked.
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.Settings().SkinIndex(), 4);
  EXPECT_TRUE(window.Actions().skins[4]->isChecked());
  test::SaveScreen(window, "main-red");
  // Switching back to skin 0 leaves the process-wide CurrentSkin() at the default the other tests
  // start from.
  window.Actions().skins[0]->trigger();
  EXPECT_EQ(window.Settings().SkinIndex(), 0);
}

TEST_F(MainWindow, ThePickerChoosesAFormatAndAnyOtherPressHidesIt) {
  WinMain window;
  window.show();
  window.ArrowClicked();
  ASSERT_TRUE(window.PickerShown());
  test::SaveScreen(window, "main-picker");
  // Any click outside the picker, here on the preview area, hides it.
  QTest::mouseClick(window.PreviewArea(), Qt::LeftButton);
  EXPECT_FALSE(window.PickerShown());
  window.ArrowClicked();
  QEvent deactivate(QEvent::ApplicationDeactivate);  // the application loses the focus
  QApplication::sendEvent(qApp, &deactivate);
  EXPECT_FALSE(window.PickerShown());

  // press the band of the audio category, then the first audio entry
  window.ArrowClicked();
  auto* list = window.findChild<FormatPickerList*>();
  ASSERT_NE(list, nullptr);
  const auto rowRect = [&](int row) { return list->visualRect(list->model()->index(row, 0)); };
  // Clicking near the top-left of row 3 hits its category band and expands it: four rows become
  // four plus seven entries.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect(3).topLeft() + QPoint(5, 5));
  ASSERT_EQ(window.Picker().Rows().size(), 4u + 7u);
  // Row 4 is the first entry under the expanded band; choosing it closes the picker and updates
  // both the field text and the stored format code.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect(4).center());
  EXPECT_FALSE(window.PickerShown());
  EXPECT_EQ(window.FormatFieldText(), "MP3 MPEG Layer-3 Audio (*.mp3)");
  EXPECT_EQ(window.Settings().FormatCode(), 300);
  window.ArrowClicked();
  EXPECT_EQ(window.Picker().SelectedRow(), 4);
  // A second arrow press while the picker is open closes it.
  window.ArrowClicked();
  EXPECT_FALSE(window.PickerShown());
}

TEST_F(MainWindow, ExitQuestionNoKeepsTheWindowYesSavesTheCategoryStates) {
  WinMain window;
  window.show();
  window.Picker().Toggle(2);
  // The queued answer No refuses the close, so the window stays and exactly one question has been
  // shown.
  messages.AnswerNext(false);
  window.close();
  EXPECT_TRUE(window.isVisible());
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, "Do you really want to exit?");
  // Yes closes the window and stores the category states: category 2, toggled above, is stored
  // open and category 3 stays collapsed.
  messages.AnswerNext(true);
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.Settings().CategoryCollapsed(2));
  EXPECT_TRUE(window.Settings().CategoryCollapsed(3));
}

TEST_F(MainWindow, OnlyARealShowingRestoresTheSettingsAndRefillsThePicker) {
  WinMain window;
  window.show();
  EXPECT_EQ(window.ShowingCount(), 1);
  window.Picker().Toggle(1);  // opened by the user
  const std::size_t rows = window.Picker().Rows().size();
  // The window is moved so the test can check that a later show does not restore the old position.
  window.move(window.pos() + QPoint(7, 5));
  const QPoint moved = window.pos();

  // minimised and restored, and a show event without a hide before it
  window.showMinimized();
  QTest::qWait(20);
  window.showNormal();
  // A show event sent with no hide before it must not count as a new showing.
  QShowEvent again;
  QApplication::sendEvent(&window, &again);
  EXPECT_EQ(window.ShowingCount(), 1);
  EXPECT_EQ(window.Picker().Rows().size(), rows);
  EXPECT_EQ(window.pos(), moved);

  // hidden and shown by the program (a skin change): the steps run again
  window.hide();
  window.show();
  EXPECT_EQ(window.ShowingCount(), 2);
  EXPECT_EQ(window.Picker().Rows().size(), 4u);  // refilled from the stored states
}

TEST(QtMainThread, WorkersWaitForTheGuiThreadAndGetItsExceptions) {
  test::UiApp();
  QtMainThreadDispatcher dispatcher;
  EXPECT_TRUE(dispatcher.IsMainThread());
  bool ranHere = false;
  // On the GUI thread the call has run before RunInMainThread returns.
  dispatcher.RunInMainThread([&] { ranHere = true; });
  EXPECT_TRUE(ranHere);

  std::atomic<bool> onGui{false};
  std::atomic<bool> caught{false};
  std::atomic<bool> done{false};
  // Each call from the worker blocks until the GUI thread runs it, and an exception thrown there
  // comes back out of RunInMainThread in the worker.
  std::thread worker([&] {
    dispatcher.RunInMainThread([&] { onGui = dispatcher.IsMainThread(); });
    try {
      dispatcher.RunInMainThread([] { throw std::runtime_error("boom"); });
    } catch (const std::runtime_error&) {
      caught = true;
    }
    done = true;
  });
  // The GUI thread pumps in 20 ms slices, at most 200 times (about 4 s), until the worker is done;
  // without this pumping the worker's calls could not complete.
  for (int i = 0; i < 200 && !done; ++i) dispatcher.WaitAndProcessMessages(std::chrono::milliseconds(20));
  worker.join();
  EXPECT_TRUE(onGui);
  EXPECT_TRUE(caught);
}

// A worker hands calls and pictures to the GUI thread while that thread posts events
// of its own. The worker's side touches nothing of Qt (under ThreadSanitizer, a
// posted event raced with the GUI thread's own in Qt's event queue).
TEST(QtMainThread, WorkersHandOverWhileTheGuiThreadPostsEvents) {
  test::UiApp();
  QtMainThreadDispatcher dispatcher;
  PlayerSurfaceWidget surface;
  surface.resize(64, 48);
  surface.show();
  Bitmap24 picture;
  picture.Resize(64, 48);
  // Three hundred round trips give the worker's hand-overs many chances to meet the GUI thread's
  // own posts.
  constexpr int kCalls = 300;
  std::vector<int> ran;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < kCalls; ++i) {
      surface.Present(picture);
      // Each call records its index, or -1 if it ran off the GUI thread; only the GUI thread
      // touches the vector.
      dispatcher.RunInMainThread([&, i] { ran.push_back(dispatcher.IsMainThread() ? i : -1); });
    }
    done = true;
  });
  QObject target;
  // A 60 s deadline turns a stuck hand-over into a failure instead of a hang.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done && std::chrono::steady_clock::now() < until) {
    // A fresh User event is posted on every pass so the GUI thread keeps its own event queue busy
    // while the worker hands over.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    dispatcher.WaitAndProcessMessages(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(done) << "the worker waits for ever";
  worker.join();
  std::vector<int> expected(kCalls);
  for (int i = 0; i < kCalls; ++i) expected[i] = i;
  // The sequence 0 to 299 shows that every call ran once, in order, on the GUI thread.
  EXPECT_EQ(ran, expected);
  EXPECT_EQ(surface.Picture().Width(), 64);
}

}  // namespace
}  // namespace quadrel
