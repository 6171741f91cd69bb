// The format settings dialog: the typed controls' key filters and leave-checks
// with their messages, the enabling of the option groups, and what Ok, Cancel
// and Default store.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/ApplicationTitle.h"
#include "ui/FormatPickerList.h"
#include "ui/WinMain.h"
#include "ui/WinSettings.h"
#include "ui/WindowTest.h"

namespace quadrel {
namespace {

class SettingsDialog : public test::WindowTest {
 protected:
  SettingsDialog() { window.show(); }
  // The format is stored in the settings before the dialog is taken, so the dialog opens on that
  // format. Waiting until it is active lets the key clicks and focus moves below take effect.
  WinSettings& Open(int code, const char* name) {
    window.Settings().SetFormat(code, name);
    WinSettings& dialog = *window.SettingsDialog();
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    return dialog;
  }
  // Types into a typed control and moves the focus away.
  void TypeAndLeave(WinSettings& dialog, TOptionControl control, const QString& keys) {
    QComboBox* box = dialog.Combo(control);
    box->setFocus();
    // Selecting everything makes the typed keys replace the text. With no keys, a single Backspace
    // empties the box.
    box->lineEdit()->selectAll();
    if (keys.isEmpty()) QTest::keyClick(box, Qt::Key_Backspace);
    else QTest::keyClicks(box, keys);
    // Moving the focus to Cancel is what leaves the box and runs its check.
    dialog.CancelButton()->setFocus();
  }
  WinMain window;
};

TEST_F(SettingsDialog, TypedValuesAreFilteredAndCheckedWhenLeft) {
  const std::string title = ApplicationTitle();
  struct Case {
    TOptionControl control;
    QString keys;
    std::vector<test::ShownMessage> shown;  // kind is not compared
    QString textAfter;
    // How many key presses the filter refused, each with a beep.
    int beeps;
  };
  using T = TOptionControl;
  // An odd 721 is lowered to 720 and a 0x0 size is raised to 2x2. A second x is refused with one
  // beep. An empty or refused box falls back to the value listed in textAfter: 160x120, 256, 32000
  // or 48.
  const std::vector<Case> cases = {
      {T::FrameSize, "721x480", {{{}, "Frame Size must be a multiple of 2.\nThe correct value:720x480", "Input Error!"}}, "720x480", 0},
      {T::FrameSize, "0x0", {{{}, "Frame Size must be a multiple of 2.\nThe correct value:2x2", "Input Error!"}}, "2x2", 0},
      {T::FrameSize, "640x480", {}, "640x480", 0},
      {T::FrameSize, "64x4x8", {}, "64x48", 1},  // a second x is dropped
      // into an empty box a first letter goes through, a second does not; the check refuses it
      {T::FrameSize, "ab", {{{}, "Frame Size is not a valid value!", title}}, "160x120", 1},
      {T::VideoBitRate, "12a", {{{}, "Please enter numerical.", title}}, "12", 1},
      {T::VideoBitRate, "", {{{}, "Video BitRate is not a valid value!", title}}, "256", 0},
      {T::SampleRate, "", {{{}, "Audio SampleRate is not a valid value!", title}}, "32000", 0},  // the second item
      {T::SampleRate, "11025", {}, "11025", 0},
      {T::AudioBitRate, "", {{{}, "Audio BitRate is not a valid value!", title}}, "48", 0},
  };
  WinSettings& dialog = Open(203, "H.264/MPEG-4 AVC Video (*.mp4)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.toStdString());
    // Clearing the messages and restoring the defaults first keeps each case independent of the
    // one before.
    messages.Clear();
    dialog.Default();
    TypeAndLeave(dialog, c.control, c.keys);
    ASSERT_EQ(messages.Shown().size(), c.shown.size());
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_EQ(messages.Shown()[i].text, c.shown[i].text);
      EXPECT_EQ(messages.Shown()[i].caption, c.shown[i].caption);
    }
    EXPECT_EQ(dialog.Combo(c.control)->currentText(), c.textAfter);
    // The stored option text must match what the box shows after the check.
    EXPECT_EQ(dialog.Options().Control(c.control).text, c.textAfter.toStdString());
    EXPECT_EQ(messages.Beeps(), c.beeps);
  }
}

// An audio-only format turns off all five video controls but leaves the audio encoder on.
TEST_F(SettingsDialog, AnAudioFormatDisablesTheVideoGroupAndOkStoresTheShownValues) {
  WinSettings& dialog = Open(300, "MP3 MPEG Layer-3 Audio (*.mp3)");
  EXPECT_EQ(dialog.size(), QSize(475, 370));
  EXPECT_EQ(dialog.windowTitle(), "Settings");
  EXPECT_EQ(dialog.FormatFieldText(), "MP3 MPEG Layer-3 Audio (*.mp3)");
  for (auto c : {TOptionControl::FrameSize, TOptionControl::VideoEncoder, TOptionControl::VideoBitRate,
                 TOptionControl::FrameRate, TOptionControl::Zoom})
    EXPECT_FALSE(dialog.Combo(c)->isEnabled());
  EXPECT_TRUE(dialog.Combo(TOptionControl::AudioEncoder)->isEnabled());
  EXPECT_EQ(dialog.Combo(TOptionControl::AudioEncoder)->currentText(), "mp3");

  // a typed frame size comes back as typed at the next opening
  dialog.hide();
  WinSettings& video = Open(204, "AVI Video (*.avi)");
  // The typed size is saved by Ok as text in the format's own section, so reopening shows it as
  // typed.
  TypeAndLeave(video, TOptionControl::FrameSize, "400x300");
  video.Ok();
  EXPECT_FALSE(video.isVisible());
  const TIniFile& ini = window.Settings().Ini();
  EXPECT_EQ(ini.ReadString("formatInfo204", "paraVideoSize", ""), "400x300");
  EXPECT_EQ(ini.ReadInteger("formatInfo204", "iVideoSize", 0), -1);
  WinSettings& again = Open(204, "AVI Video (*.avi)");
  EXPECT_EQ(again.Combo(TOptionControl::FrameSize)->currentText(), "400x300");
}

TEST_F(SettingsDialog, AFormatChosenInTheDialogIsStoredByOkOnlyAndKeepsTheCategoriesAsLeft) {
  // chooseAvi opens the picker from the format field and selects the AVI row with real mouse
  // clicks.
  const auto chooseAvi = [](WinSettings& dialog) {
    dialog.FormatFieldClicked();
    EXPECT_TRUE(dialog.PickerShown());
    FormatPickerList* list = dialog.PickerList();
    // The list opens directly under the format field, its top one pixel above the field's bottom
    // edge.
    EXPECT_EQ(list->geometry().top(), dialog.findChild<QLineEdit*>("formatField")->geometry().bottom() - 1);
    // open "General Video formates" by its band, then press "AVI Video (*.avi)"
    const auto& rows = dialog.Picker().Rows();
    int category = -1;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].text == "General Video formates") category = static_cast<int>(i);
    ASSERT_GE(category, 0);
    const auto rectOf = [&](int row) { return list->visualRect(list->model()->index(row, 0)); };
    // The band is clicked only when collapsed, so a band that is already open is left as it is.
    if (rows[category].info.Collapsed)
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rectOf(category).topLeft() + QPoint(5, 5));
    // The rows are read again after the band opens, and the AVI row is looked up among what the
    // picker lists now.
    int avi = -1;
    for (std::size_t i = 0; i < dialog.Picker().Rows().size(); ++i)
      if (dialog.Picker().Rows()[i].text == "AVI Video (*.avi)") avi = static_cast<int>(i);
    ASSERT_GE(avi, 0);
    // Clicking a format closes the picker, fills the field and switches the video encoder to that
    // format's one.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rectOf(avi).center());
    EXPECT_FALSE(dialog.PickerShown());
    EXPECT_EQ(dialog.FormatFieldText(), "AVI Video (*.avi)");
    EXPECT_EQ(dialog.Combo(TOptionControl::VideoEncoder)->currentText(), "mpeg-4");
  };

  WinSettings& dialog = Open(203, "H.264/MPEG-4 AVC Video (*.mp4)");
  chooseAvi(dialog);
  // Cancel discards the format chosen in the dialog.
  dialog.CancelButton()->click();
  EXPECT_EQ(window.Settings().FormatCode(), 203);

  // OpenSettings blocks while the dialog is open, so the choice and the Ok are made from a
  // zero-delay timer that fires inside it.
  QTimer::singleShot(0, &window, [&] {
    chooseAvi(*window.SettingsDialog());
    window.SettingsDialog()->OkButton()->click();
  });
  window.OpenSettings();
  EXPECT_EQ(window.Settings().FormatCode(), 204);
  EXPECT_EQ(window.Settings().FormatName(), "AVI Video (*.avi)");
  EXPECT_EQ(window.FormatFieldText(), "AVI Video (*.avi)");
  EXPECT_FALSE(window.Settings().CategoryCollapsed(2));  // opened in the dialog, kept
}

}  // namespace
}  // namespace quadrel
