/*
 * Tests the format picker's list model. Fill builds rows from the settings, with four categories
 * that open or close on a press in the left band or a double click. Choosing an entry in the main
 * window stores it at once; the settings dialog's picker stores only on WriteCurrentFormat.
 * SaveStates keeps which categories are open for the next picker, and the stored name selects its
 * row when visible.
 */
#include "catalogue/FormatPicker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestMedia.h"

namespace quadrel {
namespace {

// A category row becomes -1 - code, so category 0 is -1 and category 3 is -4, never colliding with
// entry code 0.
std::vector<int> Codes(const TFormatPicker& picker) {
  std::vector<int> codes;
  for (const TPickerRow& row : picker.Rows()) codes.push_back(row.info.IsCategory ? -1 - row.info.Code : row.info.Code);
  return codes;
}

class FormatPicker : public ::testing::Test {
 protected:
  test::ScratchDir dir;
  SettingsStore settings{dir.File("s.ini")};
  TFormatPicker picker{settings, TFormatPicker::Owner::MainWindow};
};

// The field shows the iPod name and CurrentCode is 1, but no row is selected; four rows measure
// 100.
TEST_F(FormatPicker, AFreshFileShowsFourCollapsedCategoriesAndNoSelection) {
  picker.Fill();
  EXPECT_EQ(Codes(picker), (std::vector<int>{-1, -2, -3, -4}));
  for (const TPickerRow& row : picker.Rows()) EXPECT_TRUE(row.info.IsCategory && row.info.Collapsed);
  EXPECT_EQ(picker.FieldText(), "Apple iPod Video MPEG-4 Movie (*.mp4)");
  EXPECT_EQ(picker.SelectedRow(), -1);
  EXPECT_EQ(picker.CurrentCode(), 1);
  EXPECT_EQ(picker.ListHeight(kMainPickerMaxHeight), 100);
}

// Only presses with x below kPickerBandWidth toggle, so x equal to it does nothing. Opening
// category 2 inserts entries 200 to 209 after it. The same sixteen rows measure 340 under the main
// limit and 247 under the dialog's.
TEST_F(FormatPicker, TheLeftBandExpandsAndCollapsesOnlyItsOwnEntries) {
  picker.Fill();
  EXPECT_EQ(picker.Press(2, kPickerBandWidth), TFormatPicker::PressResult::Nothing);  // outside the band
  EXPECT_EQ(picker.Press(2, 5), TFormatPicker::PressResult::Toggled);
  EXPECT_EQ(Codes(picker), (std::vector<int>{-1, -2, -3, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, -4}));
  EXPECT_EQ(picker.Rows()[3].text, "MPEG-1 Video (*.mpg)");
  EXPECT_EQ(picker.DoubleClick(1), TFormatPicker::PressResult::Toggled);
  EXPECT_EQ(Codes(picker),
            (std::vector<int>{-1, -2, 100, 101, -3, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, -4}));
  EXPECT_EQ(picker.ListHeight(kMainPickerMaxHeight), 340);
  EXPECT_EQ(picker.ListHeight(kDialogPickerMaxHeight), 247);

  // Row 4 is now category 2; closing it removes only its ten entries. Row 5 is category 3, toggled
  // open and shut.
  picker.Press(4, 0);  // collapse "General Video formates": the next category stays
  EXPECT_EQ(Codes(picker), (std::vector<int>{-1, -2, 100, 101, -3, -4}));
  picker.Press(5, 0);
  EXPECT_EQ(Codes(picker), (std::vector<int>{-1, -2, 100, 101, -3, -4, 300, 301, 302, 303, 304, 305, 306}));
  picker.Press(5, 0);
  EXPECT_EQ(Codes(picker), (std::vector<int>{-1, -2, 100, 101, -3, -4}));
}

TEST_F(FormatPicker, ChoosingInTheMainWindowStoresAtOnceAndSurvivesRefilling) {
  picker.Fill();
  picker.Press(2, 0);
  ASSERT_EQ(picker.Rows()[7].text, "AVI Video (*.avi)");
  // A press outside the band on an entry chooses it, and the main window writes code and name at
  // once.
  EXPECT_EQ(picker.Press(7, 200), TFormatPicker::PressResult::Chosen);
  EXPECT_EQ(settings.FormatCode(), 204);
  EXPECT_EQ(settings.FormatName(), "AVI Video (*.avi)");
  EXPECT_EQ(picker.FieldText(), "AVI Video (*.avi)");
  EXPECT_EQ(picker.CurrentCodeText(), "204");

  // The second picker opens with category 2 expanded (14 rows) and selects row 7 by the stored
  // name. Re-opening the category does not reselect; Reselect does.
  picker.SaveStates();
  TFormatPicker again(settings, TFormatPicker::Owner::MainWindow);
  again.Fill();
  EXPECT_EQ(again.SelectedRow(), 7);
  EXPECT_EQ(again.Rows().size(), 14u);
  again.Press(2, 0);  // collapsing the chosen entry's category leaves no selection
  EXPECT_EQ(again.SelectedRow(), -1);
  again.Press(2, 0);
  again.Reselect();  // opening the list selects the stored name's row again
  EXPECT_EQ(again.SelectedRow(), 7);
}

TEST(FormatPickerFirstRun, TheShippedFormatIsSelectedOnceItsCategoryOpens) {
  test::ScratchDir dir;
  // Starts from the shipped settings file, copied into the scratch folder.
  std::filesystem::copy_file(std::string(QUADREL_SHIPPED_DATA_DIR) + "/varnelquadrelconverter.ini", dir.File("s.ini"));
  SettingsStore shipped(dir.File("s.ini"));
  TFormatPicker picker(shipped, TFormatPicker::Owner::MainWindow);
  picker.Fill();
  EXPECT_EQ(picker.FieldText(), "H.264/MPEG-4 AVC Video (*.mp4)");
  EXPECT_EQ(picker.SelectedRow(), -1);  // every category starts collapsed
  // Opening category 1 shows codes 100 and 101, and neither matches the stored name.
  picker.Press(1, 0);  // its near twin without the blank (code 101) is another entry
  EXPECT_EQ(picker.SelectedRow(), -1);
  picker.Press(4, 0);  // "General Video formates"
  ASSERT_GE(picker.SelectedRow(), 0);
  EXPECT_EQ(picker.Rows()[static_cast<std::size_t>(picker.SelectedRow())].info.Code, shipped.FormatCode());
  // Closing category 1 above moves the chosen row up, and the selection moves with it.
  picker.Press(1, 0);  // a category above it closes: the selection follows the row
  ASSERT_GE(picker.SelectedRow(), 0);
  EXPECT_EQ(picker.Rows()[static_cast<std::size_t>(picker.SelectedRow())].info.Code, 203);
}

// Row 3 is category 3, so row 4 is its first entry, 300. CurrentCode changes, but settings keep 1
// until WriteCurrentFormat stores the code and the catalogue name.
TEST_F(FormatPicker, TheDialogsPickerWritesOnlyWhenConfirmed) {
  TFormatPicker dialog(settings, TFormatPicker::Owner::SettingsDialog);
  dialog.Fill();
  dialog.Press(3, 0);
  EXPECT_EQ(dialog.Press(4, 40), TFormatPicker::PressResult::Chosen);  // first audio entry
  EXPECT_EQ(dialog.CurrentCode(), 300);
  EXPECT_EQ(settings.FormatCode(), 1);
  dialog.WriteCurrentFormat();
  EXPECT_EQ(settings.FormatCode(), 300);
  EXPECT_EQ(settings.FormatName(), "MP3 MPEG Layer-3 Audio (*.mp3)");
}

// With category 2 open, no row bears the stored name, so nothing is selected and 203 stays
// current. A category press outside the band and a row past the end both do nothing.
TEST_F(FormatPicker, AStoredNameThatMatchesNoRowLeavesTheStoredCode) {
  settings.SetFormat(203, "No such format");
  settings.SetCategoryCollapsed(2, false);
  picker.Fill();
  EXPECT_EQ(picker.FieldText(), "No such format");
  EXPECT_EQ(picker.SelectedRow(), -1);
  EXPECT_EQ(picker.CurrentCode(), 203);
  EXPECT_EQ(picker.Press(0, 100), TFormatPicker::PressResult::Nothing);  // category row outside the band
  EXPECT_EQ(picker.Press(99, 0), TFormatPicker::PressResult::Nothing);
}

}  // namespace
}  // namespace quadrel
