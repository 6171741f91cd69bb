/*
 * Checks the fixed format catalogue: twenty entries with their codes in display order, lookups by
 * code and by text, and the settings section name built from a code. Unlisted codes find nothing.
 * Text lookup ignores surrounding blanks but not case or inner blanks.
 */
#include "catalogue/FormatCatalogue.h"

#include <gtest/gtest.h>

namespace quadrel {
namespace {

TEST(Catalogue, TwentyEntriesWithTheirCodesInDisplayOrder) {
  // Code 0 is a real entry; 1 and 210 are not.
  const std::vector<int> codes = {0,   100, 101, 200, 201, 202, 203, 204, 205, 206,
                                  207, 208, 209, 300, 301, 302, 303, 304, 305, 306};
  std::vector<int> actual;
  for (const TCatalogueEntry& entry : CatalogueEntries()) actual.push_back(entry.code);
  EXPECT_EQ(actual, codes);
  EXPECT_EQ(FindEntryByCode(203)->text, "H.264/MPEG-4 AVC Video (*.mp4)");
  // Code 101's text differs from 203's only by the missing blank before the bracket.
  EXPECT_EQ(FindEntryByCode(101)->text, "H.264/MPEG-4 AVC Video(*.mp4)");
  EXPECT_EQ(FindEntryByCode(303)->categoryText, "General Audio formates");
  EXPECT_FALSE(FindEntryByCode(1).has_value());
  EXPECT_FALSE(FindEntryByCode(210).has_value());
}

// "WMV Video(*.wmv)" and "WMV Video (*.wmv)" are different entries, 0 and 205. The iPod name a
// fresh picker shows is not a catalogue entry.
TEST(Catalogue, EntriesAreFoundByTheirExactTrimmedText) {
  EXPECT_EQ(FindEntryByText("  AVI Video (*.avi) ")->code, 204);
  EXPECT_EQ(FindEntryByText("WMV Video(*.wmv)")->code, 0);
  EXPECT_EQ(FindEntryByText("WMV Video (*.wmv)")->code, 205);
  EXPECT_FALSE(FindEntryByText("avi video (*.avi)").has_value());
  EXPECT_FALSE(FindEntryByText("Apple iPod Video MPEG-4 Movie (*.mp4)").has_value());
  EXPECT_EQ(FormatSection(203), "formatInfo203");
}

}  // namespace
}  // namespace quadrel
