#include "dialog/main_form_design.h"

#include <gtest/gtest.h>

#include <set>

#include "dialog/version_info.h"

namespace zav::dialog {
namespace {

TEST(MainFormDesign, TabOrderFollowsTheTableAndContainersExist) {
  WindowDesign design = MainFormDesign();
  ASSERT_EQ(design.controls.size(), 28u);
  std::set<std::string> names;
  for (size_t i = 0; i < design.controls.size(); ++i) {
    const ControlDesign& c = design.controls[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.tab_index, static_cast<int32_t>(i));
    EXPECT_TRUE(names.insert(c.name).second) << "names are unique";
    if (!c.container.empty()) {
      EXPECT_TRUE(names.count(c.container)) << "the frame comes before its controls";
    }
  }
  EXPECT_EQ(design.controls[15].name, kStatusBar);
  EXPECT_EQ(design.controls[15].panel_count, 3);
}

TEST(MainFormDesign, MarksExactlyTheRunFieldsForSaving) {
  std::set<std::string> marked;
  for (const ControlDesign& c : MainFormDesign().controls) {
    if (c.tag == kSaveMarker) marked.insert(c.name);
  }
  EXPECT_EQ(marked, (std::set<std::string>{kPolygonLayer, kPolygonLayerAbzugsflaechen, kBlName, kAttTagString,
                                           kDecimalChar, kDecimalCharCount, kValuePrefix, kValueSuffix,
                                           kOverWriteValues, kSplineSegDist, kCalcSegmentierung}));
}

TEST(VersionInfo, ShowsTwoTwoAndFourDigits) {
  EXPECT_EQ(VersionText({"P", 2, 1, 12, ""}), "02.01.0012");
  EXPECT_EQ(VersionText({"P", 17, 0, 12345, ""}), "17.00.12345");
  EXPECT_EQ(ComponentVersion().ProductName, "ZAV_Parzello_17_00");
  EXPECT_EQ(VersionText(ComponentVersion()), "02.01.0012");
}

}  // namespace
}  // namespace zav::dialog
