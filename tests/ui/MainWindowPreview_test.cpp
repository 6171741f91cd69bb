// The preview pane inside the main window: a double click plays the row, Play on
// an empty list adds first and then plays, and the preview stops before the job
// list changes, a batch starts or an editing dialog opens.
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <optional>

#include "batch/JobList.h"
#include "ui/JobListView.h"
#include "ui/PlayingWindows.h"
#include "ui/PreviewPane.h"
#include "ui/WinCrop.h"
#include "ui/WinMain.h"
#include "ui/WinTrim.h"
#include "ui/WinWaterMark.h"
#include "ui/WindowTest.h"

namespace quadrel {
namespace {

using test::MediaFile;
using test::WaitUntil;

class MainWindowPreview : public test::WindowTest {
 protected:
  MainWindowPreview() {
    window.show();
    window.SetFileChooser([this] { return chosen; });
  }
  bool Playing() { return WaitUntil([&] { return window.Preview().Player().Position() > 0; }); }

  WinMain window;
  QStringList chosen;
};

TEST_F(MainWindowPreview, PlayOnAnEmptyListAddsThenPlays) {
  chosen = {QString::fromStdString(MediaFile("clip_h264_aac.mp4"))};
  window.Preview().PlayButton();
  EXPECT_EQ(window.Jobs().Count(), 1);
  EXPECT_FALSE(window.Preview().PlayAfterAdd());
  EXPECT_FALSE(window.Preview().Stopped());
  EXPECT_TRUE(Playing());
}

TEST_F(MainWindowPreview, TheListChangesOnlyWithThePreviewStopped) {
  window.AddPaths({MediaFile("clip_h264_aac.mp4"), MediaFile("clip_mpeg4_mp3.avi")});
  window.Jobs().Select(1);
  window.JobListWidget()->ShowSelection();
  emit window.JobListWidget()->rowDoubleClicked(1);
  ASSERT_FALSE(window.Preview().Stopped());
  ASSERT_TRUE(Playing());

  window.RemoveCommand();
  EXPECT_TRUE(window.Preview().Stopped());
  EXPECT_EQ(window.Jobs().Count(), 1);

  window.Preview().PlayButton();
  ASSERT_TRUE(Playing());
  window.ClearCommand();
  EXPECT_TRUE(window.Preview().Stopped());
  EXPECT_TRUE(window.Jobs().Empty());
}

// What a modal dialog showed while a command ran.
struct DialogSeen {
  bool shown = false;
  bool previewStopped = false;
  QString text;  // what the dialog says of its source
  bool forced = false;  // nothing matched in time: every dialog was closed by force
};

// Runs the command, which opens a modal dialog and waits in it. A timer looks for
// the dialog among the top-level windows (describe answers for the right type,
// once the dialog has opened its file), notes what it shows and rejects it, as
// often as it shows again; after the deadline it rejects every dialog, so the
// command returns whatever the dialog does.
DialogSeen RunClosingTheDialog(const std::function<void()>& command,
                               const std::function<std::optional<QString>(QWidget*)>& describe,
                               const std::function<bool()>& previewStopped) {
  DialogSeen seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const bool late = std::chrono::steady_clock::now() > deadline;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      if (!dialog || !dialog->isVisible()) continue;
      if (const std::optional<QString> text = describe(dialog)) {
        if (!seen.shown) seen = {true, previewStopped(), *text, false};
      } else if (!late) {
        continue;
      } else {
        seen.forced = true;
      }
      dialog->reject();
    }
  });
  poll.start();
  command();
  return seen;
}

template <class Dialog>
std::function<std::optional<QString>(QWidget*)> Describe(QString (*text)(Dialog&)) {
  return [text](QWidget* widget) -> std::optional<QString> {
    auto* dialog = qobject_cast<Dialog*>(widget);
    if (!dialog) return std::nullopt;
    const QString shown = text(*dialog);
    if (!shown.contains(".")) return std::nullopt;  // its file is not open yet
    return shown;
  };
}

TEST_F(MainWindowPreview, EditingCommandsStopThePreviewAndOpenTheirDialogOnTheSelectedRow) {
  test::ScratchDir media;
  namespace fs = std::filesystem;
  fs::copy_file(MediaFile("clip_h264_aac.mp4"), media.Path() / "one.mp4");
  fs::copy_file(MediaFile("clip_mpeg4_mp3.avi"), media.Path() / "two.avi");
  window.AddPaths({media.File("one.mp4"), media.File("two.avi")});
  window.Jobs().Select(1);
  window.JobListWidget()->ShowSelection();

  const TMainActions& a = window.Actions();
  QToolButton* edit = nullptr;
  for (QToolButton* button : window.findChildren<QToolButton*>())
    if (button->text() == "&Edit") edit = button;
  ASSERT_NE(edit, nullptr);
  // The toolbar's "&Edit" opens the pop-up menu, where the command is chosen.
  const auto fromToolbar = [&](QAction* action) {
    return [&, action] {
      edit->click();
      ASSERT_TRUE(a.popupMenu->isVisible());
      a.popupMenu->hide();
      action->trigger();
    };
  };
  // The trim dialog is kept: its length shows once this opening has its file.
  const auto trim = Describe<WinTrim>([](WinTrim& d) { return d.LengthText().isEmpty() ? QString() : d.windowTitle(); });
  const auto crop = Describe<WinCrop>([](WinCrop& d) { return d.SourceText(); });
  const auto effects = Describe<WinWaterMark>([](WinWaterMark& d) { return d.windowTitle(); });
  const struct {
    const char* name;
    std::function<void()> command;
    std::function<std::optional<QString>(QWidget*)> describe;
  } cases[] = {
      {"menu Trim", [&] { a.trim->trigger(); }, trim},
      {"pop-up Trim", [&] { a.popupTrim->trigger(); }, trim},
      {"toolbar Trim", fromToolbar(a.popupTrim), trim},
      {"menu Crop", [&] { a.crop->trigger(); }, crop},
      {"pop-up Crop", [&] { a.popupCrop->trigger(); }, crop},
      {"toolbar Crop", fromToolbar(a.popupCrop), crop},
      {"menu Effects", [&] { a.effects->trigger(); }, effects},
      {"pop-up Effects", [&] { a.popupEffects->trigger(); }, effects},
      {"toolbar Effects", fromToolbar(a.popupEffects), effects},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.Preview().PlayButton();
    ASSERT_TRUE(Playing());
    const DialogSeen seen =
        RunClosingTheDialog(c.command, c.describe, [&] { return window.Preview().Stopped(); });
    EXPECT_TRUE(seen.shown);
    EXPECT_FALSE(seen.forced);
    EXPECT_TRUE(seen.previewStopped);
    EXPECT_TRUE(seen.text.contains("two.avi")) << seen.text.toStdString();
  }
  EXPECT_EQ(window.Jobs().Count(), 2);
}

}  // namespace
}  // namespace quadrel
