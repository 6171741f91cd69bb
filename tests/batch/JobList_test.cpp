/*
 * Tests the job list behind the batch window: rows made from job records, a column flag that
 * follows whether any row exists, cell texts derived from each record and its duration, check and
 * selection commands, row removal and the callbacks that tell views of changes. Each test builds a
 * fresh JobList through Append and then drives it by row index. Select sets the row that Check,
 * Uncheck and Remove act on, so those calls do nothing until a row is selected. The last test
 * checks a record's defaults and the effect and crop predicates.
 */
#include "batch/JobList.h"

#include <gtest/gtest.h>

namespace quadrel {
namespace {

// Builds a job record with only source and destination set; the default destination is used
// wherever a test does not read the destination cell.
TlvFilesRecord RecordFor(const std::string& path, const std::string& dest = "/out/clip_(new)_ipod.mp4") {
  TlvFilesRecord r;
  r.SourceFile = path;
  r.DestFile = dest;
  return r;
}

TEST(JobList, ColumnsComeWithTheFirstRowAndGoWithTheLast) {
  JobList list;
  EXPECT_FALSE(list.HasColumns());
  list.Append(RecordFor("/a/one.avi"), 0);
  EXPECT_TRUE(list.HasColumns());
  list.Append(RecordFor("/a/two.avi"), 0);
  // With two rows, removing row 1 leaves one row, so the columns stay until the last row goes.
  list.Select(1);
  EXPECT_TRUE(list.Remove());
  EXPECT_TRUE(list.HasColumns());
  list.Select(0);
  EXPECT_TRUE(list.Remove());
  EXPECT_FALSE(list.HasColumns());
  // Removing the only row leaves no selection, which reads as -1.
  EXPECT_EQ(list.Selected(), -1);
  list.Append(RecordFor("/a/three.avi"), 0);
  EXPECT_TRUE(list.HasColumns());
  list.Clear();
  EXPECT_TRUE(list.Empty());
  EXPECT_FALSE(list.HasColumns());
}

TEST(JobList, CellTexts) {
  JobList list;
  // The duration is in microseconds and the length cell truncates to whole seconds: 125,999,999
  // shows as 125, not 126. The trimmed length starts out equal to the length.
  const int row = list.Append(RecordFor("/media/clip.avi", "/out/clip_(new_1)_ipod.mp4"), 125'999'999);
  EXPECT_EQ(list.CellText(row, colSource), "/media/clip.avi");
  EXPECT_EQ(list.CellText(row, colLength), "125");
  EXPECT_EQ(list.CellText(row, colTrimmedLength), "125");
  EXPECT_EQ(list.CellText(row, colDestination), "clip_(new_1)_ipod.mp4");
  EXPECT_EQ(list.CellText(row, colProgress), "");
  EXPECT_TRUE(list.Checked(row));

  list.SetTrimmedLength(row, "60");
  list.SetProgress(row, "42%");
  EXPECT_EQ(list.CellText(row, colTrimmedLength), "60");
  EXPECT_EQ(list.CellText(row, colProgress), "42%");
  // An unknown duration shows 0 rather than a negative number.
  EXPECT_EQ(list.CellText(list.Append(RecordFor("/media/x.ts"), -1), colLength), "0");
}

TEST(JobList, CheckCommands) {
  JobList list;
  for (const char* p : {"/a", "/b", "/c"}) list.Append(RecordFor(p), 0);
  list.SetChecked(1, false);
  // New rows start checked and row 1 was unchecked, so reversing leaves only row 1 checked.
  list.ReverseCheck();
  EXPECT_FALSE(list.Checked(0));
  EXPECT_TRUE(list.Checked(1));
  EXPECT_FALSE(list.Checked(2));
  EXPECT_EQ(list.CheckedCount(), 1);

  list.Check();  // no selection: nothing
  EXPECT_EQ(list.CheckedCount(), 1);
  list.Select(2);
  list.Check();
  EXPECT_TRUE(list.Checked(2));
  list.Uncheck();
  EXPECT_FALSE(list.Checked(2));
  list.CheckAll();
  EXPECT_EQ(list.CheckedCount(), 3);
  list.UncheckAll();
  EXPECT_EQ(list.CheckedCount(), 0);
}

TEST(JobList, RemoveSelectsTheRowThatTookItsPlace) {
  JobList list;
  for (const char* p : {"/a", "/b", "/c"}) list.Append(RecordFor(p), 0);
  EXPECT_FALSE(list.Remove());  // no selection
  EXPECT_EQ(list.Count(), 3);

  list.Select(1);
  ASSERT_TRUE(list.Remove());
  // Row 1 held /b; after it goes, /c moves up into index 1 and the selection stays on that index.
  EXPECT_EQ(list.Selected(), 1);
  EXPECT_EQ(list.Caption(1), "/c");

  ASSERT_TRUE(list.Remove());  // the last row: the new last row is selected
  EXPECT_EQ(list.Selected(), 0);
  EXPECT_EQ(list.Caption(0), "/a");
}

TEST(JobList, RecordsKeepTheirAddressWhileOtherRowsGo) {
  JobList list;
  list.Append(RecordFor("/a"), 0);
  list.Append(RecordFor("/b"), 0);
  // Row 0 is then erased; the record of /b must still be the same object, now at index 0, so
  // erasing a row must not move the other records.
  const TlvFilesRecord* b = &list.Record(1);
  list.Select(0);
  list.Remove();
  EXPECT_EQ(&list.Record(0), b);
}

TEST(JobList, ViewsHearOfChanges) {
  JobList list;
  int rowsChanged = 0;
  std::vector<int> rowChanged;
  list.OnRowsChanged = [&] { ++rowsChanged; };
  list.OnRowChanged = [&](int row) { rowChanged.push_back(row); };
  list.Append(RecordFor("/a"), 0);
  list.Append(RecordFor("/b"), 0);
  list.SetProgress(1, "5%");
  list.SetProgress(1, "5%");  // unchanged: no event
  list.SetChecked(0, false);
  // Each append raises one whole-list event, giving two. The first progress change and the uncheck
  // raise one row event each, in call order.
  EXPECT_EQ(rowsChanged, 2);
  EXPECT_EQ(rowChanged, (std::vector<int>{1, 0}));
}

TEST(JobRecord, EffectFreeAndInitialValues) {
  TlvFilesRecord r;
  // These defaults count as no effect, since IsEffectFree holds for a fresh record.
  EXPECT_EQ(r.ZoomMode, "lbox");
  EXPECT_EQ(r.Brightness, 255);
  EXPECT_EQ(r.Saturation, 255);
  EXPECT_TRUE(IsEffectFree(r));
  EXPECT_FALSE(HasCrop(r));

  r.Layers.push_back({});  // an empty first layer draws nothing
  EXPECT_TRUE(IsEffectFree(r));
  r.Layers.front().ImageFile = "/w.bmp";
  EXPECT_FALSE(IsEffectFree(r));

  TlvFilesRecord c;
  c.Contrast = 1;
  EXPECT_FALSE(IsEffectFree(c));
  // Resets c to a default record so that only the crop differs.
  c = {};
  c.CropRight = 2;
  EXPECT_TRUE(HasCrop(c));
}

}  // namespace
}  // namespace quadrel
