/*
 * Calls a RunTally by hand in the order a run would, without a drawing or an editor, and checks
 * the counts, the report's text and the progress calls.
 */
#include "cli/run_tally.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zav::cli {
namespace {

TEST(RunTally, ReportHoldsEachChangedAttributeOnceWithItsFirstAndLastText) {
  RunTally tally;
  tally.OutlinesFound(3);
  tally.OutlineStarted("10");
  tally.AttributeWritten("2A", "2B", "FLAECHE", "", "F=10,00m");
  tally.AttributeWritten("2A", "2C", "FLAECHE", "old", "F=10,00m");  // the tag a second time on the reference
  tally.AttributeWritten("3A", "3B", "FLAECHE", "x", "x");           // rewritten to the same text
  tally.MarkerAdded("30", "5F");
  tally.DeductionSubtracted("31", 12.5);
  tally.OutlineStarted("11");                                        // an inner outline, overwriting
  tally.AttributeWritten("2A", "2B", "FLAECHE", "F=10,00m", "F=4,00m");
  tally.AttributeKept("4A", "FLAECHE", "old");

  EXPECT_EQ(tally.Counts().attributes_written, 4);
  EXPECT_EQ(tally.Counts().attributes_kept, 1);
  EXPECT_EQ(tally.Counts().markers_added, 1);
  EXPECT_EQ(tally.Counts().deductions_subtracted, 1);
  // Four writes leave two rows. Attribute 2B went from empty to 10,00 and then to 4,00, so it
  // shows the last text and outline 11 but keeps its first place; 3B did not change and drops out.
  // The decimal comma forces the quotes.
  EXPECT_EQ(ReportCsv(tally),
            "kind,handle,tag,old_text,new_text,source_handle,attribute_handle\r\n"
            "attribute,2A,FLAECHE,,\"F=4,00m\",11,2B\r\n"
            "attribute,2A,FLAECHE,old,\"F=10,00m\",10,2C\r\n"
            "marker,5F,,,,30,\r\n");
  // A search backwards from position 0 can match only at the start, so this checks the byte order
  // mark and the header's beginning.
  EXPECT_EQ(ReportCsv(tally, kCsvExcel).rfind("\xEF\xBB\xBFkind;handle;tag;old_text;new_text;source_handle;", 0), 0u);
}

TEST(RunTally, WithoutReportRowsItStillCounts) {
  RunTally tally({}, false);
  // The texts differ, so an empty Changes() below shows that no row was stored, not that an
  // unchanged one was filtered out.
  tally.AttributeWritten("2A", "2B", "FLAECHE", "", "F=10,00m");
  tally.MarkerAdded("30", "5F");
  EXPECT_EQ(tally.Counts().attributes_written, 1);
  EXPECT_EQ(tally.Counts().markers_added, 1);
  EXPECT_TRUE(tally.Changes().empty());
  EXPECT_TRUE(tally.Markers().empty());
}

TEST(RunTally, ProgressIsThrottledButShowsTheEnd) {
  std::vector<std::pair<int32_t, int32_t>> shown;
  RunTally tally([&](int32_t done, int32_t count) { shown.emplace_back(done, count); });
  tally.OutlinesFound(1000);
  // The loop normally ends well within a few intervals, so far fewer than 100 calls are expected;
  // even indices have a polygon, which makes 500.
  for (int32_t i = 0; i < 1000; ++i) tally.OutlineDone(i, 1000, i % 2 == 0);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_LT(shown.size(), 100u);
  EXPECT_EQ(shown.front(), (std::pair<int32_t, int32_t>{0, 1000}));
  EXPECT_EQ(shown.back(), (std::pair<int32_t, int32_t>{1000, 1000}));
  EXPECT_EQ(tally.Counts().outlines_with_polygon, 500);
}

}  // namespace
}  // namespace zav::cli
