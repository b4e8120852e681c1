// The list of parcels after a run, from the run's own record: one outline of every status and a
// label inside no outline, with the rows, the warnings that name what was left out, and the
// checks the list adds (an outline crossing itself, a deduction that only touches the outline).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/parcel_report.h"
#include "embedded/visual_lisp.h"
#include "parcels/parcel_list.h"
#include "run/run_outcome.h"
#include "tests/run_fixture.h"

namespace zav::testing {
namespace {

using parcels::ParcelList;
using parcels::ParcelRow;
using parcels::ParcelStatus;

// Runs the add-in's calculation with a recorder attached and builds the list from what was
// recorded. The checks are handed over by pointer and so must outlive the recorder's use of them.
// The outcome is taken only after the run, when the record is complete.
ParcelList RunAndList(ParcelMap& map, const RunParameters& parameters = ParcelMap::Parameters()) {
  parcels::DrawingChecks checks(map.drawing());
  RunRecorder recorder(parameters, 1.0, &checks);
  map.Run(parameters, &recorder);
  return parcels::BuildParcelList(map.drawing(), recorder.TakeOutcome(), parameters);
}

// Finds a row by the outline's handle text. The result refers into the list, so the list must
// outlive it. When nothing matches, the test is marked as failed and a static empty row is
// returned, because a reference to a local one would dangle.
const ParcelRow& RowOf(const ParcelList& list, const embedded::Drawing& drawing, EntityId outline) {
  for (const ParcelRow& row : list.parcels)
    if (row.outcome->handle == drawing.HandleText(outline)) return row;
  static const ParcelRow none;
  ADD_FAILURE() << "no row for " << drawing.HandleText(outline);
  return none;
}

// One outline per status, side by side, and a label far from all of them.
class EveryStatus : public ::testing::Test {
 protected:
  // The outlines stand 200 apart, so no label or deduction of one can fall into another.
  // Everything has to be drawn before RunAndList at the end, and the order of drawing is the order
  // of rows the tests expect.
  void SetUp() override {
    written = map.Outline(0, 0, 100, 100);
    inside = map.Deduction(10, 10, 20, 20);
    // Reaches from 90 to 110 across the right edge at 100, so it is marked and not subtracted.
    crossing = map.Deduction(90, 10, 110, 20);
    on_the_line = map.Deduction(0, 40, 10, 60);  // shares the outline's left edge
    written_label = map.Label(50, 50);
    kept = map.Outline(200, 0, 300, 100);
    // The label already holds a value, which the run leaves alone; this gives the outline the
    // status kept.
    map.Label(250, 50, "F=1,00");
    no_label = map.Outline(400, 0, 500, 100);
    line = map.build().Line("FLURST", {600, 0, 0}, {700, 100, 0});
    two_points = map.build().Polyline("FLURST", {{800, 0}, {900, 0}});
    // The two diagonals cross at (1050, 50). The label below therefore stands at x = 1015, inside
    // the left triangle, and not in the middle, where it would lie on the crossing.
    bow_tie = map.build().Polyline("FLURST", {{1000, 0}, {1100, 100}, {1100, 0}, {1000, 100}});
    map.Label(1015, 50);
    // The edge from (1200, 100) back to (1200, 0) is missing. The label lies inside only if the
    // outline is taken as closed.
    open = map.build().Polyline("FLURST", {{1200, 0}, {1300, 0}, {1300, 100}, {1200, 100}}, {.closed = false});
    map.Label(1250, 50);
    no_attribute = map.Outline(1400, 0, 1500, 100);
    // A reference to the label block added without attributes: it counts as a label inside the
    // outline but has nowhere to write the value.
    embedded::BlockReferenceData bare;
    bare.block = *map.drawing().FindBlock("PARZ");
    bare.insertion = {1450, 50, 0};
    map.drawing().AddBlockReference(embedded::Container::Model(), {.layer = "LABEL"}, bare);
    stray = map.Label(5000, 5000);
    list = RunAndList(map);
  }

  // The run's record names objects by handle text, so entity ids are turned into that form for
  // comparison.
  std::string H(EntityId e) { return map.drawing().HandleText(e); }

  ParcelMap map;
  EntityId written, inside, crossing, on_the_line, written_label, kept, no_label, line, two_points, bow_tie, open,
      no_attribute, stray;
  ParcelList list;
};

TEST_F(EveryStatus, OneRowPerObjectOnTheOutlineLayerInDrawingOrder) {
  struct Case {
    const char* name;
    EntityId outline;
    ParcelStatus status;
    const char* kind;
    int labels;
  };
  // Labels and deductions get no rows of their own. The last column counts the labels found
  // inside, whether or not they could be written: the outline without the attribute has 1, and so
  // has the bow tie.
  const std::vector<Case> cases = {
      {"written", written, ParcelStatus::kWritten, "LWPOLYLINE", 1},
      {"kept", kept, ParcelStatus::kKept, "LWPOLYLINE", 1},
      {"no label", no_label, ParcelStatus::kNoLabel, "LWPOLYLINE", 0},
      {"a line", line, ParcelStatus::kNotLwPolyline, "LINE", 0},
      {"two points", two_points, ParcelStatus::kFewerThanThreePoints, "LWPOLYLINE", 0},
      {"bow tie", bow_tie, ParcelStatus::kSelfIntersecting, "LWPOLYLINE", 1},
      {"open", open, ParcelStatus::kWritten, "LWPOLYLINE", 1},
      {"label without the tag", no_attribute, ParcelStatus::kNoAttribute, "LWPOLYLINE", 1},
  };
  // Stops the test on a wrong count, since the loop reads the rows by the index of the case.
  ASSERT_EQ(list.parcels.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const ParcelRow& row = list.parcels[i];
    EXPECT_EQ(row.outcome->handle, H(c.outline));
    EXPECT_EQ(row.status, c.status) << parcels::StatusName(row.status);
    EXPECT_EQ(row.kind, c.kind);
    EXPECT_EQ(list.outcome.Labels(*row.outcome).size(), static_cast<std::size_t>(c.labels));
  }
  // Being open does not change the status, which is still written; it shows only in this flag and
  // in a warning.
  EXPECT_EQ(RowOf(list, map.drawing(), open).outcome->closed, false);
  EXPECT_EQ(RowOf(list, map.drawing(), written).outcome->closed, true);
}

TEST_F(EveryStatus, TheWrittenRowHoldsWhatTheRunDid) {
  const ParcelRow& row = RowOf(list, map.drawing(), written);
  EXPECT_EQ(row.outcome->vertices, 4);
  EXPECT_DOUBLE_EQ(*row.outcome->GrossArea(), 10000);
  const RunOutcome& run = list.outcome;
  ASSERT_EQ(run.Subtracted(*row.outcome).size(), 1u);
  EXPECT_EQ(run.Subtracted(*row.outcome)[0].handle, H(inside));
  // The deduction inside measures 10 by 10. The one on the left edge covers 200 but is only
  // marked, so the value is 10000 - 100 = 9900 and not 9700.
  EXPECT_DOUBLE_EQ(row.subtracted_area, 100);
  ASSERT_EQ(run.Marked(*row.outcome).size(), 2u);  // crossing, and the one standing on the line
  EXPECT_EQ(run.MarkedTouching(*row.outcome), 1);
  ASSERT_EQ(run.Labels(*row.outcome).size(), 1u);
  EXPECT_EQ(run.Labels(*row.outcome)[0], H(written_label));
  EXPECT_DOUBLE_EQ(*row.outcome->Value(), 9900);
  EXPECT_EQ(run.Written(*row.outcome).back().text, "9900,00");
  EXPECT_EQ(row.label_texts, "NR=7");  // the other attributes, not FLAECHE
}

TEST_F(EveryStatus, LabelsInsideNoOutlineFollowTheOutlines) {
  ASSERT_EQ(list.stray_labels.size(), 1u);
  EXPECT_EQ(list.stray_labels[0].handle, H(stray));
  // Unlike the text of an outline's row, which omits the attribute the run writes, a stray label
  // lists it too, here empty because nothing was written.
  EXPECT_EQ(list.stray_labels[0].texts, "FLAECHE=; NR=7");
  const auto cells = parcels::ParcelCells(list);
  ASSERT_EQ(cells.size(), list.parcels.size() + 1);
  EXPECT_EQ(cells.back()[0], "label");
  EXPECT_EQ(cells.back()[1], H(stray));
}

TEST_F(EveryStatus, TheWarningsNameWhatWasLeftOut) {
  std::string err;
  for (const std::string& line : cli::LeftOutWarnings(list, ParcelMap::Parameters())) err += line + "\n";
  // The count is fixed at 1 because the drawing holds one object for each warning. In the last
  // warning this is the number of outlines, and the deductions are counted separately in the text.
  auto warning = [](const std::string& what, const std::string& handles) {
    return "warning: " + what + ": 1 (" + handles + ")\n";
  };
  // Compares the whole output, so the order of the warnings is checked as well. An outline can be
  // written and still be named: the open one is, and so is the one with the touching deduction.
  // The kept outline appears nowhere.
  EXPECT_EQ(err,
            warning("outlines without a label of block \"PARZ\" inside", H(no_label)) +
                warning("outlines whose labels have no attribute \"FLAECHE\"", H(no_attribute)) +
                warning("labels of block \"PARZ\" inside no outline, left as they were", H(stray)) +
                warning("objects on the outline layer without a polygon: not a lightweight polyline", H(line)) +
                warning("outlines without a polygon: fewer than three points", H(two_points)) +
                warning("self-intersecting outlines: their area is not the parcel's", H(bow_tie)) +
                warning("open outlines, measured as if closed", H(open)) +
                warning("outlines with deductions marked only because they touch the outline, not subtracted "
                        "(deductions: 1)",
                        H(written)));
}

TEST(ParcelListTest, SegmentationThatFailsIsNamedApartFromTooFewPoints) {
  ParcelMap map;
  embedded::RegisterVisualLisp(map.application());
  // Has to be drawn first, because the failures set up below hit the first outline that is
  // evaluated.
  EntityId failing = map.Outline(0, 0, 100, 100);
  // Its perimeter is 4 × 0.05 = 0.2. The segmentation works here but gives too few points, which
  // must not be reported as a failed call.
  EntityId tiny = map.Outline(200, 0, 200.05, 0.05);  // shorter than three chords
  EntityId fine = map.Outline(300, 0, 310, 10);
  // One by one, as on a host without BeginUnits and EvaluateUnits, so that a call can fail for one outline.
  map.Fail("VLDocument.BeginUnits");
  map.Fail("VLDocument.EvaluateUnits");
  map.Fail("VLFunction.funcall", 0, 2);  // the first outline's definition and call
  RunParameters parameters = ParcelMap::Parameters();
  parameters.CalcSegmentierung = true;
  ParcelList list = RunAndList(map, parameters);
  EXPECT_EQ(RowOf(list, map.drawing(), failing).status, ParcelStatus::kSegmentationFailed);
  EXPECT_EQ(RowOf(list, map.drawing(), tiny).status, ParcelStatus::kFewerThanThreePoints);
  // With no label in the map, this status shows that the third outline was segmented normally
  // after the first one had failed.
  EXPECT_EQ(RowOf(list, map.drawing(), fine).status, ParcelStatus::kNoLabel);
}

// Segmented polygons are checked on the workers as their blocks are read ahead: over more outlines
// than two blocks, each bow tie (and only those) is named as crossing itself, as when every
// outline is evaluated and checked one by one.
TEST(ParcelListTest, PolygonsCheckedAheadAsOneByOne) {
  // Index 0 holds the statuses of the run that reads ahead, index 1 those of the run one by one.
  // They are copied out because each list ends with its iteration.
  std::vector<std::vector<ParcelStatus>> statuses;
  for (bool one_by_one : {false, true}) {
    SCOPED_TRACE(one_by_one ? "one by one" : "ahead");
    ParcelMap map;
    embedded::RegisterVisualLisp(map.application());
    if (one_by_one) {
      map.Fail("VLDocument.BeginUnits");
      map.Fail("VLDocument.EvaluateUnits");
    }
    for (int k = 0; k < 600; ++k) {
      // A grid of 30 columns and 20 rows at a spacing of 20. The shapes are 10 wide, so neighbours
      // do not touch.
      const double x = 20.0 * (k % 30), y = 20.0 * (k / 30);
      // Picks k = 5, 102, 199 and so on up to 587, seven bow ties spread over the whole range, so
      // that they fall into different blocks.
      if (k % 97 == 5) map.build().Polyline("FLURST", {{x, y}, {x + 10, y + 10}, {x + 10, y}, {x, y + 10}});
      else map.Outline(x, y, x + 10, y + 10);
    }
    RunParameters parameters = ParcelMap::Parameters();
    parameters.CalcSegmentierung = true;
    parameters.SplineSegDist = 1;
    ParcelList list = RunAndList(map, parameters);
    std::vector<ParcelStatus>& status = statuses.emplace_back();
    for (const ParcelRow& row : list.parcels) status.push_back(row.status);
  }
  ASSERT_EQ(statuses[0].size(), 600u);
  EXPECT_EQ(statuses[0], statuses[1]);
  // Two equal lists could both be wrong, so the result is also held against the pattern by which
  // the bow ties were drawn.
  for (size_t k = 0; k < statuses[0].size(); ++k) {
    EXPECT_EQ(statuses[0][k] == ParcelStatus::kSelfIntersecting, k % 97 == 5) << k;
  }
}

TEST(ParcelListTest, SelfIntersection) {
  struct Case {
    const char* name;
    VertexList polygon;
    bool crosses;
  };
  // In single precision numbers of this size lie 2 apart, so x + 1 could not be represented and
  // the shapes would collapse.
  const double x = 32512000, y = 5403000;  // survey coordinates keep their digits
  // Each polygon is a flat run of x, y, z and closes from its last point to its first. Touching
  // itself counts as crossing: an edge run back over, a point passed twice, a vertex on a far
  // edge. A straight vertex that goes on forward does not. The pentagram turns the same way at
  // each corner, so the direction of the turns alone would take it for convex.
  const std::vector<Case> cases = {
      {"square", {x, y, 0, x + 1, y, 0, x + 1, y + 1, 0, x, y + 1, 0}, false},
      {"bow tie", {x, y, 0, x + 1, y + 1, 0, x + 1, y, 0, x, y + 1, 0}, true},
      {"spike back along an edge", {x, y, 0, x + 2, y, 0, x + 1, y, 0, x + 1, y + 1, 0}, true},
      {"hourglass touching in a point", {x, y, 0, x + 2, y, 0, x + 1, y + 1, 0, x + 2, y + 2, 0, x, y + 2, 0, x + 1, y + 1, 0}, true},
      {"two points", {x, y, 0, x + 1, y, 0}, false},
      {"convex with a straight vertex", {x, y, 0, x + 1, y, 0, x + 2, y, 0, x + 2, y + 1, 0, x, y + 1, 0}, false},
      {"concave", {x, y, 0, x + 2, y, 0, x + 1, y + 0.5, 0, x + 2, y + 1, 0, x, y + 1, 0}, false},
      {"concave, a vertex on a far edge", {x, y, 0, x + 2, y, 0, x + 2, y + 1, 0, x + 1, y, 0, x, y + 1, 0}, true},
      {"pentagram, turning the same way twice around",
       {x + 0.95, y + 0.31, 0, x - 0.95, y + 0.31, 0, x + 0.59, y - 0.81, 0, x, y + 1, 0, x - 0.59, y - 0.81, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parcels::SelfIntersects(c.polygon), c.crosses);
  }
}

}  // namespace
}  // namespace zav::testing
