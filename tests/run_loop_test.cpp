// The run on the embedded drawing editor: deductions, labels and what the run leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/run_fixture.h"

namespace zav::testing {
namespace {

// A 100 x 100 outline with one empty label in its middle, plus what the case adds.
TEST(RunLoopTest, Deductions) {
  struct Case {
    const char* name;
    // Places the case's own entities on the map, after the outline and the label are there.
    std::function<void(ParcelMap&)> add;
    // Edits the plain run's parameters just before the run; cases that keep them pass none.
    std::function<void(RunParameters&)> change;
    std::string value;
    int markers;
  };
  auto none = [](RunParameters&) {};
  const std::vector<Case> cases = {
      {"wholly inside", [](ParcelMap& m) { m.Deduction(10, 10, 20, 20); }, none, "9900,00", 0},
      {"nested, both inside",
       [](ParcelMap& m) { m.Deduction(10, 10, 40, 40);
         // A deduction within another one is still subtracted in full: 10000 - 30 x 30 - 10 x 10 =
         // 9000, so the inner square counts twice.
         m.Deduction(20, 20, 30, 30); }, none, "9000,00", 0},
      {"crossing the boundary is marked, not subtracted",
       [](ParcelMap& m) { m.Deduction(90, 10, 110, 20); }, none, "10000,00", 1},
      {"outside", [](ParcelMap& m) { m.Deduction(200, 10, 210, 20); }, none, "10000,00", 0},
      {"touching the boundary from inside is crossing",
       [](ParcelMap& m) { m.Deduction(0, 10, 10, 20); }, none, "10000,00", 1},
      {"not polylines",
       [](ParcelMap& m) {
         m.build().Circle("GEB", {30, 30, 0}, 5);
         m.build().Line("GEB", {10, 10, 0}, {20, 20, 0});
         // This line crosses the edge at x = 100, where a polyline would be marked; the 0 markers
         // expected show that other kinds of entity are not marked either.
         m.build().Line("GEB", {90, 10, 0}, {120, 10, 0});
       },
       none, "10000,00", 0},
      {"empty deduction layer field",
       [](ParcelMap& m) { m.Deduction(10, 10, 20, 20);
         // One deduction lies inside and one crosses, so a field of blanks taken for a layer would
         // show either in the value or as a marker.
         m.Deduction(90, 10, 110, 20); },
       [](RunParameters& p) { p.PolygonLayerAbzugsflaechen = "   "; }, "10000,00", 0},
      {"deduction layer typed in lower case", [](ParcelMap& m) { m.Deduction(10, 10, 20, 20); },
       [](RunParameters& p) { p.PolygonLayerAbzugsflaechen = "geb"; }, "9900,00", 0},
      {"deductions larger than the outline",
       [](ParcelMap& m) { m.Deduction(1, 1, 99, 99);
         // The value is not held at zero: 10000 - 98 x 98 - 96 x 96 = 10000 - 9604 - 9216 = -8820.
         m.Deduction(2, 2, 98, 98); }, none, "-8820,00", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh map for each case, because markers and label texts stay in the drawing and would
    // count in the next one.
    ParcelMap map;
    map.Outline(0, 0, 100, 100);
    EntityId label = map.Label(50, 50);
    c.add(map);
    RunParameters parameters = ParcelMap::Parameters();
    c.change(parameters);
    map.Run(parameters);
    EXPECT_EQ(map.Text(label), c.value);
    // MarkerSources also checks the layer, colour, lineweight and kind of each copy, so this line
    // tests more than the number.
    EXPECT_EQ(map.MarkerSources().size(), static_cast<size_t>(c.markers));
  }
}

// An L-shaped outline (7500 m², the notch at the top right) with a label in its lower left:
// deductions that touch it in the middle of a segment cross it, from inside as from the notch.
TEST(RunLoopTest, DeductionsOfAnLShapedOutline) {
  struct Case {
    const char* name;
    // Opposite corners of the deduction. The inner edge it may touch runs from (50,50) to
    // (100,50); the touching cases meet it between x = 60 and 80, away from the outline's
    // vertices. Only the first case is subtracted: 7500 - 20 x 20 = 7100.
    double x0, y0, x1, y1;
    std::string value;
    int markers;
  };
  const Case cases[] = {
      {"inside", 10, 60, 30, 80, "7100,00", 0},
      {"touching the inner edge from inside", 60, 20, 80, 50, "7500,00", 1},
      {"touching the inner edge from the notch", 60, 50, 80, 70, "7500,00", 1},
      {"in the notch, apart", 60, 60, 80, 80, "7500,00", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParcelMap map;
    map.build().Polyline("FLURST", {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}});
    const EntityId label = map.Label(25, 25);
    map.Deduction(c.x0, c.y0, c.x1, c.y1);
    map.Run();
    EXPECT_EQ(map.Text(label), c.value);
    EXPECT_EQ(map.MarkerSources().size(), static_cast<size_t>(c.markers));
  }
}

// The layer names (group code 8) that polygon selections asked the host for: the drawing
// editor's document, its selection sets recording what they are given.
class RecordingSet : public host::SelectionSet {
 public:
  // Keeps a reference to the list of the RecordingDocument, so the wrapper must not outlive that
  // document.
  RecordingSet(std::shared_ptr<host::SelectionSet> set, std::vector<std::string>& filters)
      : set_(std::move(set)), filters_(filters) {}
  std::string Name() override { return set_->Name(); }
  // Not recorded: layers asked for without a polygon stay out of the list, which the test compares
  // entry by entry with the deduction layer.
  void Select(int mode, const host::SelectionFilter& filter) override { set_->Select(mode, filter); }
  void SelectByPolygon(int mode, const std::vector<double>& points, const host::SelectionFilter& filter) override {
    // Types and values are parallel lists, a group code and what it must match; the loop ends with
    // the shorter one. Recording comes before the call is passed on, so a selection that fails is
    // recorded too.
    for (std::size_t i = 0; i < filter.types.size() && i < filter.values.size(); ++i)
      if (filter.types[i] == 8) filters_.push_back(filter.values[i].AsText());  // 8: the layer
    set_->SelectByPolygon(mode, points, filter);
  }
  void Clear() override { set_->Clear(); }
  void Delete() override { set_->Delete(); }
  int32_t Count() override { return set_->Count(); }
  std::shared_ptr<host::Entity> Item(int32_t index) override { return set_->Item(index); }

 private:
  std::shared_ptr<host::SelectionSet> set_;
  std::vector<std::string>& filters_;
};

// Hands out each selection set wrapped, whether found or newly added, so that no set reached
// through here escapes the recording. When the inner collection throws for a name, the error
// passes through before a wrapper is made.
class RecordingSets : public host::SelectionSets {
 public:
  RecordingSets(std::shared_ptr<host::SelectionSets> sets, std::vector<std::string>& filters)
      : sets_(std::move(sets)), filters_(filters) {}
  std::shared_ptr<host::SelectionSet> Item(const std::string& name) override {
    return std::make_shared<RecordingSet>(sets_->Item(name), filters_);
  }
  std::shared_ptr<host::SelectionSet> Add(const std::string& name) override {
    return std::make_shared<RecordingSet>(sets_->Add(name), filters_);
  }
  int32_t Count() override { return sets_->Count(); }

 private:
  std::shared_ptr<host::SelectionSets> sets_;
  std::vector<std::string>& filters_;
};

// Stands in for the map's document and forwards every call; only the selection sets come back
// wrapped. It doesn't own the document, which must outlive it.
class RecordingDocument : public host::HostDocument {
 public:
  explicit RecordingDocument(host::HostDocument& document) : document_(document) {}
  std::shared_ptr<host::Utility> Utility() override { return document_.Utility(); }
  std::shared_ptr<host::SelectionSets> SelectionSets() override {
    // A new wrapper on each call, but all of them append to the one list, so the order of the
    // selections is kept across sets.
    return std::make_shared<RecordingSets>(document_.SelectionSets(), filters);
  }
  std::shared_ptr<host::UcsCollection> UserCoordinateSystems() override { return document_.UserCoordinateSystems(); }
  std::shared_ptr<host::Ucs> ActiveUCS() override { return document_.ActiveUCS(); }
  void SetActiveUCS(const std::shared_ptr<host::Ucs>& ucs) override { document_.SetActiveUCS(ucs); }
  std::shared_ptr<host::HostApplication> Application() override { return document_.Application(); }

  std::vector<std::string> filters;

 private:
  host::HostDocument& document_;
};

// The deduction layer as typed goes to the host upper-cased, as the host's own names are.
TEST(RunLoopTest, TheDeductionLayerIsAskedForInUpperCase) {
  ParcelMap map;
  map.Outline(0, 0, 100, 100);
  map.Label(50, 50);
  map.Deduction(10, 10, 20, 20);
  RunParameters parameters = ParcelMap::Parameters();
  // A small a-umlaut in UTF-8; its capital is the bytes C3 84. Upper-casing ASCII letters alone
  // would leave C3 A4 in place and fail the comparison below.
  parameters.PolygonLayerAbzugsflaechen = "geb\xC3\xA4ude";
  RecordingDocument document(map.Open());
  // Called directly because ParcelMap::Run would pass the map's own document and bypass the
  // recording.
  ProcessOutlines(document, map.host_application(), parameters);
  // Without this check the loop below would pass even if no polygon selection had named a layer.
  ASSERT_FALSE(document.filters.empty());
  for (const std::string& layer : document.filters) EXPECT_EQ(layer, "GEB\xC3\x84UDE");
}

TEST(RunLoopTest, OutlinesAsTheirOwnDeductions) {
  ParcelMap map;
  EntityId big = map.Outline(0, 0, 100, 100);
  // Lies wholly inside the big outline and away from its edges, so it is subtracted there and
  // neither of the two marks the other.
  map.Outline(10, 10, 20, 20);
  EntityId neighbour = map.Outline(90, 50, 120, 60);
  EntityId big_label = map.Label(50, 50);
  EntityId small_label = map.Label(15, 15);
  EntityId neighbour_label = map.Label(110, 55);
  RunParameters parameters = ParcelMap::Parameters();
  parameters.PolygonLayerAbzugsflaechen = "FLURST";
  parameters.OverWriteValues = true;  // the small outline's label lies in the big one too
  map.Run(parameters);

  EXPECT_EQ(map.Text(big_label), "9900,00");  // the small one lies inside; the neighbour crosses
  EXPECT_EQ(map.Text(small_label), "100,00");  // written last; no outline deducts itself
  EXPECT_EQ(map.Text(neighbour_label), "300,00");
  // The neighbour crosses the big one and the big one crosses the neighbour: one marker each.
  std::vector<EntityId> sources = map.MarkerSources();
  // Sorted on both sides, since the test fixes which outlines are marked but not the order of the
  // copies.
  std::sort(sources.begin(), sources.end());
  std::vector<EntityId> expected{big, neighbour};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sources, expected);
}

TEST(RunLoopTest, EveryRunAddsItsOwnMarkers) {
  ParcelMap map;
  map.Outline(0, 0, 100, 100);
  map.Outline(100, 0, 200, 100);
  // Straddles the edge at x = 100 that both outlines share, so one run copies it twice, once for
  // each. The map has no labels: marking does not depend on there being one.
  EntityId crossing_both = map.Deduction(90, 10, 110, 20);
  map.Run();
  EXPECT_EQ(map.MarkerSources(), (std::vector<EntityId>{crossing_both, crossing_both}));
  // Run without choices, so SkipPresentMarkers is not asked for and the copies already in place do
  // not hold back new ones: 2 + 2 = 4.
  map.Run();
  EXPECT_EQ(map.MarkerSources().size(), 4u);  // the copies on "0" are no deductions themselves
}

TEST(RunLoopTest, Labels) {
  ParcelMap map;
  map.Outline(0, 0, 100, 100);
  EntityId first = map.Label(20, 20);
  EntityId second = map.Label(80, 80, "");
  EntityId held = map.Label(50, 50, "F=1");
  // Inserted 2 units inside the right edge at 40 times the size; it must get its value like the
  // small labels.
  EntityId reaching_out = map.Label(98, 50, "", 40);
  EntityId outside = map.Label(150, 50);
  // Nothing to write here; the run must pass over it without disturbing the other results.
  map.Outline(300, 0, 310, 10);  // an outline without labels
  map.build().Circle("FLURST", {500, 500, 0}, 10);  // not an outline
  EntityId in_circle = map.Label(500, 500);
  map.Run();

  EXPECT_EQ(map.Text(first), "10000,00");
  EXPECT_EQ(map.Text(second), "10000,00");
  EXPECT_EQ(map.Text(held), "F=1");
  EXPECT_EQ(map.Text(reaching_out), "10000,00");
  EXPECT_EQ(map.Text(outside), "");
  EXPECT_EQ(map.Text(in_circle), "");
  EXPECT_EQ(map.Text(first, "NR"), "7");
}

TEST(RunLoopTest, LabelWithoutTheTagIsLeftAlone) {
  ParcelMap map;
  map.build().LabelBlock("NUMMER", {"NR"});
  map.Outline(0, 0, 100, 100);
  EntityId label = map.build().Insert("LABEL", "NUMMER", {50, 50, 0}, {{"NR", ""}});
  RunParameters parameters = ParcelMap::Parameters();
  // The references are now found by their block name, but the tag looked for is still "FLAECHE".
  // The value must not land in "NR" instead.
  parameters.BlName = "NUMMER";
  map.Run(parameters);
  EXPECT_EQ(map.Text(label, "NR"), "");
}

TEST(RunLoopTest, OverlappingOutlinesInTheirOrder) {
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "overwriting" : "not overwriting");
    ParcelMap map;
    map.Outline(0, 0, 100, 100);
    map.Outline(50, 0, 150, 50);
    // Lies in both outlines, of 100 x 100 and 100 x 50. The first writes 10000; the second then
    // finds text and replaces it with 5000 only when overwriting is on.
    EntityId shared = map.Label(75, 25);
    RunParameters parameters = ParcelMap::Parameters();
    parameters.OverWriteValues = overwrite;
    map.Run(parameters);
    EXPECT_EQ(map.Text(shared), overwrite ? "5000,00" : "10000,00");
  }
}

TEST(RunLoopTest, WhatTheRunLeaves) {
  ParcelMap map;
  map.Outline(0, 0, 100, 100);
  map.Deduction(90, 10, 110, 20);
  // Scale and rotation differ from the defaults, so a reference reset to plain values would be
  // noticed as well as one left altered.
  EntityId label = map.Label(30, 30, "", 2.5, 33);
  embedded::UcsRecord mine;
  mine.name = "MEIN";
  mine.origin = {5, 5, 0};
  embedded::UcsId user_ucs = map.drawing().AddUcs(mine);
  // A coordinate system of the user's is active before the run, so that its return can be told
  // from the temporary one staying.
  map.Open().SetActiveUcsId(user_ucs);
  // A copy, not a reference: it has to keep the state before the run for the comparison with the
  // live data below.
  const embedded::BlockReferenceData before = map.drawing().BlockReference(label);
  std::vector<embedded::TextPlacement> attributes_before;
  for (EntityId a : before.attributes) attributes_before.push_back(map.drawing().Attribute(a).placement);

  map.Run();

  const embedded::BlockReferenceData& after = map.drawing().BlockReference(label);
  EXPECT_EQ(after.insertion, before.insertion);
  EXPECT_EQ(after.scale, before.scale);
  EXPECT_EQ(after.rotation, before.rotation);
  for (size_t i = 0; i < after.attributes.size(); ++i) {
    const auto& placement = map.drawing().Attribute(after.attributes[i]).placement;
    EXPECT_EQ(placement.position, attributes_before[i].position);
    EXPECT_EQ(placement.height, attributes_before[i].height);
  }
  EXPECT_TRUE(map.drawing().Changes().geometry_changed.empty());
  EXPECT_EQ(map.Open().ActiveUcsId(), user_ucs);
  EXPECT_TRUE(map.drawing().FindUcs("ZAV_TempUCS").has_value());
  // The two sets for deductions stay in the document after the run, while those for outlines and
  // labels are deleted.
  EXPECT_TRUE(map.HasSelectionSet("IslandLinesWindow"));
  EXPECT_TRUE(map.HasSelectionSet("IslandLinesCrossing"));
  EXPECT_FALSE(map.HasSelectionSet("OutLines"));
  EXPECT_FALSE(map.HasSelectionSet("Labels"));
  // Measured after the run, so the marker copy is included; the view must end zoomed to exactly
  // these extents.
  auto extents = map.drawing().ModelExtents();
  ASSERT_TRUE(extents.has_value());
  EXPECT_EQ(map.Open().CurrentView().lower_left, extents->min);
  EXPECT_EQ(map.Open().CurrentView().upper_right, extents->max);
}

TEST(RunLoopTest, UnreadableUcsLeavesTheTemporaryOneActive) {
  ParcelMap map;
  map.Outline(0, 0, 100, 100);
  EntityId label = map.Label(50, 50);
  // Fails on every call, so the run never learns which system to go back to. Setting one still
  // works, which is how the temporary one becomes active.
  map.Fail("ActiveUCS");
  map.Run();
  EXPECT_EQ(map.Text(label), "10000,00");
  auto active = map.Open().ActiveUcsId();
  ASSERT_TRUE(active.has_value());
  EXPECT_EQ(map.drawing().Ucs(*active).name, "ZAV_TempUCS");
}

TEST(RunLoopTest, NoOutlinesStillRestoresTheBlocks) {
  ParcelMap map;
  EntityId label = map.Label(50, 50, "", 2);
  RunParameters parameters = ParcelMap::Parameters();
  // No entity lies on this layer, so the run has no outline to work on, yet the label must keep
  // its scale of 2 and its empty text.
  parameters.PolygonLayer = "NICHTDA";
  map.Run(parameters);
  EXPECT_EQ(map.drawing().BlockReference(label).scale, (host::Point3{2, 2, 2}));
  EXPECT_TRUE(map.drawing().Changes().geometry_changed.empty());
  EXPECT_EQ(map.Text(label), "");
}

}  // namespace
}  // namespace zav::testing
