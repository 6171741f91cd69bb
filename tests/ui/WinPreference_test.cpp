// The preferences window and the folder picker: the check-box rules, Default,
// Ok and Cancel, the jobs a batch runs at once, and the folder choices that are
// refused.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>

#include "batch/JobsFromCores.h"
#include "platform/UserProfile.h"
#include "ui/WinDirectory.h"
#include "ui/WinMain.h"
#include "ui/WinPreference.h"
#include "ui/WindowTest.h"

namespace quadrel {
namespace {

using namespace settings_key;

// Each test gets a shown main window whose folder chooser returns chosenFolder, so Browse never
// opens a real folder dialog.
class Preferences : public test::WindowTest {
 protected:
  Preferences() {
    window.show();
    window.SetFolderChooser([this] { return chosenFolder; });
  }
  // Showing the window again loads the stored values into its controls, which the Cancel and jobs
  // tests rely on.
  WinPreference& Open() {
    WinPreference& p = *window.PreferenceWindow();
    p.show();
    return p;
  }
  WinMain window;
  // The folder the stub chooser hands back; each test sets it before clicking Browse.
  std::string chosenFolder;
};

TEST_F(Preferences, OneSizeAndOneFormatStayCheckedAndJpegQualityFollowsJpg) {
  WinPreference& p = Open();
  EXPECT_EQ(p.size(), QSize(480, 390));
  EXPECT_EQ(p.windowTitle(), "Preference");
  EXPECT_EQ(p.FolderField()->text().toStdString(), home.File("corvexa"));
  EXPECT_EQ(p.PriorityIndex(), 1);
  EXPECT_EQ(p.Quality()->value(), 30);
  // Both controls in each pair start checked. Unchecking the first leaves the second as the only
  // one checked, so clicking the second cannot uncheck it. The last click checks the first again,
  // so each pair ends as it began.
  for (auto [a, b] : {std::pair{p.FullSize(), p.SmallSize()}, std::pair{p.Bmp(), p.Jpg()}}) {
    a->click();
    EXPECT_FALSE(a->isChecked());
    b->click();  // the second one re-checks itself
    EXPECT_TRUE(b->isChecked());
    a->click();
  }
  // With Bmp still checked, Jpg may be unchecked, and that turns off both quality controls.
  p.Jpg()->click();
  EXPECT_FALSE(p.Jpg()->isChecked());
  EXPECT_FALSE(p.Quality()->isEnabled());
  EXPECT_FALSE(p.QualityBar()->isEnabled());
  p.Jpg()->click();
  // The slider and the spin box follow each other in both directions.
  p.QualityBar()->setValue(77);
  EXPECT_EQ(p.Quality()->value(), 77);
  p.Quality()->setValue(12);
  EXPECT_EQ(p.QualityBar()->value(), 12);
}

TEST_F(Preferences, DefaultThenCancelStoresNothingOkStoresEveryKey) {
  WinPreference& p = Open();
  // Default only changes the controls, setting Jpg and SmallSize off and quality to 20; nothing
  // reaches the settings until Ok.
  p.DefaultButton()->click();
  EXPECT_FALSE(p.Jpg()->isChecked());
  EXPECT_FALSE(p.SmallSize()->isChecked());
  EXPECT_EQ(p.Quality()->value(), 20);
  EXPECT_FALSE(p.Quality()->isEnabled());
  p.CancelButton()->click();
  const TIniFile& ini = window.Settings().Ini();
  // Cancel after Default wrote no key at all.
  EXPECT_FALSE(ini.ValueExists(kSection, kSnapJpg));
  p.show();  // the stored values show again for every key that is 1
  EXPECT_TRUE(p.Jpg()->isChecked());
  EXPECT_TRUE(p.SmallSize()->isChecked());

  p.DefaultButton()->click();
  // Default followed by Ok writes every key, including the default folder.
  p.OkButton()->click();
  EXPECT_EQ(ini.ReadInteger(kSection, kSnapJpg, -1), 0);
  EXPECT_EQ(ini.ReadInteger(kSection, kSnapBmp, -1), 1);
  EXPECT_EQ(ini.ReadInteger(kSection, kSnapSmallSize, -1), 0);
  EXPECT_EQ(ini.ReadInteger(kSection, kSnapFullSize, -1), 1);
  EXPECT_EQ(ini.ReadInteger(kSection, kJpgCmp, -1), 20);
  EXPECT_EQ(ini.ReadInteger(kSection, "Priority", -1), 1);
  EXPECT_EQ(window.Settings().SnapOutPutDir(), platform::DefaultFolder());
}

// The "jobs" key: shown as stored, a value that is neither "auto" nor a number
// of jobs shown (and kept) as auto; Default gives auto; only Ok stores.
TEST_F(Preferences, JobsAtOnceShowsTheStoredValueFallsBackToAutoAndOkStoresIt) {
  // The key is written directly between showings, and each showing reads it back.
  TIniFile& ini = window.Settings().Ini();
  const struct {
    const char* stored;  // nullptr: as a new settings file has it (no key)
    const char* shown;
  } cases[] = {
      {nullptr, "auto"}, {"auto", "auto"}, {"3", "3"}, {"40", "40"},
      {"many", "auto"}, {"0", "auto"}, {"-2", "auto"}, {"2.5", "auto"}, {"", "auto"},
  };
  WinPreference& p = Open();
  // The cases run in order, and the first one, with no key, must come before any write. Each later
  // case overwrites the value of the one before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    p.hide();
    if (c.stored) ini.WriteString(kSection, kJobsKey, c.stored);
    p.show();
    // "0", "-2", "2.5", "many" and the empty string all show as auto, so only a positive whole
    // number is shown as written.
    EXPECT_EQ(p.JobsBox()->currentText().toStdString(), c.shown);
  }

  // Default sets the box back to auto even after another value was picked.
  p.JobsBox()->setCurrentText("2");
  p.DefaultButton()->click();
  EXPECT_EQ(p.JobsBox()->currentText(), "auto");
  p.JobsBox()->setCurrentText("4");
  p.CancelButton()->click();
  EXPECT_EQ(ini.ReadString(kSection, kJobsKey, ""), "");  // still the empty value of the last case
  p.show();
  p.JobsBox()->setCurrentText("4");
  p.OkButton()->click();
  EXPECT_EQ(ini.ReadString(kSection, kJobsKey, ""), "4");
  // Once Ok has stored "4", StoredJobs reads it back as the number 4.
  EXPECT_EQ(StoredJobs(window.Settings()), 4);
  p.show();
  p.DefaultButton()->click();
  p.OkButton()->click();
  EXPECT_EQ(ini.ReadString(kSection, kJobsKey, ""), "auto");
  // A stored auto resolves to the job count worked out from the machine's cores.
  EXPECT_EQ(StoredJobs(window.Settings()), JobsForCores(MachineCores()));
}

TEST_F(Preferences, BrowseRefusesTheRootAndStoresAWritableFolder) {
  WinPreference& p = Open();
  // Browse has no accessor, so it is found among the child buttons by its text.
  QPushButton* browse = nullptr;
  for (QPushButton* b : p.findChildren<QPushButton*>())
    if (b->text() == "&Brows") browse = b;
  ASSERT_NE(browse, nullptr);
  // The root folder is refused with a message, and the field keeps its old folder.
  chosenFolder = "/";
  browse->click();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"The path / is not a valid directory."}));
  EXPECT_EQ(p.FolderField()->text().toStdString(), home.File("corvexa"));
  // A scratch folder gives a writable path that Browse accepts and stores at once.
  test::ScratchDir snaps;
  chosenFolder = snaps.Path().string();
  browse->click();
  EXPECT_EQ(p.FolderField()->text().toStdString(), chosenFolder);
  EXPECT_EQ(window.Settings().SnapOutPutDir(), chosenFolder);
  p.CancelButton()->click();  // a folder stored by Browse stays stored
  EXPECT_EQ(window.Settings().SnapOutPutDir(), chosenFolder);
}

TEST_F(Preferences, TheFolderPickerStartsAtTheTopAndTheMainWindowRefusesIt) {
  window.SetFolderChooser({});
  WinDirectory& picker = *window.FolderPicker();
  // A zero-delay timer fires once picker.exec() runs its own event loop, so the lambda acts on the
  // open dialog. Pressing Ok at the starting folder "/" hands the root to the main window, which
  // refuses it.
  QTimer::singleShot(0, &picker, [&] {
    EXPECT_EQ(picker.windowTitle(), "Brows");
    EXPECT_EQ(picker.size(), QSize(322, 351));
    EXPECT_EQ(picker.CurrentFolder(), "/");
    picker.OkButton()->click();
  });
  // The chooser runs the picker modally and returns whatever folder it ends with.
  window.SetFolderChooser([&] {
    picker.exec();
    return picker.SelectedFolder();
  });
  window.BrowseOutputFolder();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"The path / is not a valid directory."}));
  EXPECT_EQ(window.FolderFieldText().toStdString(), home.File("corvexa"));

  test::ScratchDir chosen;
  QTimer::singleShot(0, &picker, [&] {
    picker.SelectFolder(QString::fromStdString(chosen.Path().string()));
    picker.OkButton()->click();
  });
  window.BrowseOutputFolder();
  EXPECT_EQ(window.Settings().OutPutDir(), chosen.Path().string());
  EXPECT_EQ(window.FolderFieldText().toStdString(), chosen.Path().string());

  // Cancel leaves the picker's selection empty, and the stored output folder stays as chosen
  // before.
  QTimer::singleShot(0, &picker, [&] { picker.CancelButton()->click(); });
  window.BrowseOutputFolder();
  EXPECT_EQ(picker.SelectedFolder(), "");
  EXPECT_EQ(window.Settings().OutPutDir(), chosen.Path().string());
}

}  // namespace
}  // namespace quadrel
