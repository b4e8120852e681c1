/*
 * Checks the dialog's control table as plain data, without creating a window. The layout tests
 * each build a fresh design from MainFormDesign and walk its controls, so they cover table order,
 * frame membership, geometry and save marks. Rectangles are compared only in a common coordinate
 * system: inside one container first, then with frame members shifted to client coordinates. The
 * last test covers the version text.
 */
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
      // At this point the set holds only this control and those before it, so a frame added after
      // its members fails here.
      EXPECT_TRUE(names.count(c.container)) << "the frame comes before its controls";
    }
  }
  // The design sets the panel count on whichever control was added last, so an entry slipped in
  // after the status bar would take the three panels instead.
  EXPECT_EQ(design.controls[15].name, kStatusBar);
  EXPECT_EQ(design.controls[15].panel_count, 3);
}

// Overlaps in twips; the Wine suite measures the dialog as drawn, captions included.
TEST(MainFormDesign, NoControlCoversAnotherAndFramesHoldTheirControls) {
  const WindowDesign design = MainFormDesign();
  // Strict comparisons let edges touch: Label1 ends at 30 + 1590 = 1620, exactly where its field
  // begins, and that is no overlap.
  auto overlap = [](const TwipsRect& a, const TwipsRect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
  };
  for (const ControlDesign& a : design.controls) {
    SCOPED_TRACE(a.name);
    for (const ControlDesign& frame : design.controls) {
      if (frame.name != a.container) continue;
      EXPECT_TRUE(a.position.left >= 0 && a.position.top >= 0 && a.position.left + a.position.width <= frame.position.width &&
                  a.position.top + a.position.height <= frame.position.height)
          << "outside its frame";
    }
    // For a control in a frame these are relative coordinates; its real bound comes from the frame
    // check above plus the frame's own pass through these two lines.
    EXPECT_LE(a.position.left + a.position.width, design.client_width);
    EXPECT_LE(a.position.top + a.position.height, design.client_height);
    for (const ControlDesign& b : design.controls) {
      if (&a == &b || a.container != b.container) continue;
      EXPECT_FALSE(overlap(a.position, b.position)) << "overlaps " << b.name;
    }
    // A frame's members are placed relative to it: the frame must not cover controls outside it.
    if (!a.container.empty()) continue;
    for (const ControlDesign& b : design.controls) {
      // Client-area controls were compared above, and a frame naturally covers its own members.
      if (b.container.empty() || b.container == a.name) continue;
      for (const ControlDesign& frame : design.controls) {
        if (frame.name != b.container) continue;
        TwipsRect placed = b.position;
        // TXT_SplineSegDist at 2130, 570 in the frame at 5100, 120 lands at 7230, 690 of the
        // client area.
        placed.left += frame.position.left;
        placed.top += frame.position.top;
        EXPECT_FALSE(overlap(a.position, placed)) << "overlaps " << b.name;
      }
    }
  }
}

TEST(MainFormDesign, MarksExactlyTheRunFieldsForSaving) {
  std::set<std::string> marked;
  // The loop's reference to the member keeps the whole temporary design alive until the loop ends.
  for (const ControlDesign& c : MainFormDesign().controls) {
    if (c.tag == kSaveMarker) marked.insert(c.name);
  }
  // Comparing whole sets fails on a missing mark as well as on an extra one.
  EXPECT_EQ(marked, (std::set<std::string>{kPolygonLayer, kPolygonLayerAbzugsflaechen, kBlName, kAttTagString,
                                           kDecimalChar, kDecimalCharCount, kValuePrefix, kValueSuffix,
                                           kOverWriteValues, kSplineSegDist, kCalcSegmentierung}));
}

TEST(VersionInfo, ShowsTwoTwoAndFourDigits) {
  EXPECT_EQ(VersionText({"P", 2, 1, 12, ""}), "02.01.0012");
  // The widths are minimums: a five-digit revision is printed whole, not cut to four.
  EXPECT_EQ(VersionText({"P", 17, 0, 12345, ""}), "17.00.12345");
  EXPECT_EQ(ComponentVersion().ProductName, "ZAV_Parzello_17_00");
  // The numbers come from build macros, so this expectation has to move with the project's
  // version.
  EXPECT_EQ(VersionText(ComponentVersion()), "02.01.0012");
}

}  // namespace
}  // namespace zav::dialog
