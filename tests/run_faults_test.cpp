// Every host member that the run uses fails in turn: the run always returns, never writes a
// wrong value, leaves the block references as they were, and does the work the failure leaves
// possible.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "embedded/visual_lisp.h"
#include "tests/run_fixture.h"

namespace zav::testing {
namespace {

// Three outlines: A with a deduction inside and one crossing, B with one inside, C with none;
// with an arc, a fourth, D, whose bottom edge is a half circle (what segmentation is for).
struct FaultMap {
  ParcelMap map;
  EntityId a, a_held, b, c, outside;
  std::map<EntityId, std::string> original, correct;

  explicit FaultMap(bool with_arc = false) {
    map.Outline(0, 0, 100, 100);
    map.Deduction(10, 10, 20, 20);
    map.Deduction(90, 50, 110, 60);
    map.Outline(200, 0, 300, 100);
    map.Deduction(210, 10, 230, 20);
    map.Outline(400, 0, 450, 50);
    a = map.Label(50, 50);
    a_held = map.Label(30, 70, "alt");
    b = map.Label(250, 50);
    c = map.Label(425, 25);
    outside = map.Label(600, 600);
    correct = {{a, "9900,00"}, {a_held, "alt"}, {b, "9800,00"}, {c, "2500,00"}, {outside, ""}};
    if (with_arc) {
      embedded::RegisterVisualLisp(map.application());
      map.build().Polyline("FLURST", {{600, 0, 1}, {650, 0}, {650, 50}, {600, 50}});
      correct[map.Label(625, 25)] = "3481,75";  // 2500 + half of pi 25²
    }
    for (auto& [label, text] : correct) original[label] = map.Text(label);
  }

  // Checks what must hold whatever failed; returns the labels that carry their value.
  std::set<EntityId> Check() {
    std::set<EntityId> written;
    for (auto& [label, text] : correct) {
      std::string now = map.Text(label);
      EXPECT_TRUE(now == text || now == original[label]) << "label " << label << " holds " << now;
      EXPECT_EQ(map.Text(label, "NR"), "7");
      if (now == text && now != original[label]) written.insert(label);
    }
    EXPECT_TRUE(map.drawing().Changes().geometry_changed.empty());
    return written;
  }
};

// How segmented outlines are evaluated: blocks begun ahead while the run goes on, blocks in one
// request each (a host whose Visual LISP lacks BeginUnits), or one by one (it lacks EvaluateUnits too).
enum class Evaluation { kAhead, kTogether, kOneByOne };

void EvaluateBy(FaultMap& f, Evaluation evaluation) {
  if (evaluation != Evaluation::kAhead) f.map.Fail("VLDocument.BeginUnits");
  if (evaluation == Evaluation::kOneByOne) f.map.Fail("VLDocument.EvaluateUnits");
}

// The host members a run calls, as the fault injector counted them in a run without faults:
// the sweeps fail each of them, so that a member the run comes to call is swept too.
std::vector<std::string> RunMembers(const RunParameters& parameters, Evaluation evaluation = Evaluation::kAhead) {
  FaultMap f(parameters.CalcSegmentierung);
  EvaluateBy(f, evaluation);
  f.map.Run(parameters);
  return f.map.CalledMembers();
}

RunParameters Segmented() {
  RunParameters parameters = ParcelMap::Parameters();
  parameters.CalcSegmentierung = true;
  return parameters;
}

TEST(RunFaultsTest, TheSweptMembersAreWhatARunCalls) {
  const std::vector<std::string> members = RunMembers(ParcelMap::Parameters());
  for (const char* member : {"Document.SelectionSets", "SelectionSet.SelectByPolygon", "LwPolyline.Coordinates",
                             "Entity.Copy", "Attribute.SetTextString"})
    EXPECT_NE(std::find(members.begin(), members.end(), member), members.end()) << member;
  // Segmented, the outlines' points come from the Visual LISP object: one request per block of
  // outlines begun ahead (each point text taken as it completes, so that the answers are not
  // asked for), or made at once where that fails, or one by one where both fail.
  const std::vector<std::string> segmented = RunMembers(Segmented());
  for (const char* member : {"Application.GetInterfaceObject", "VLDocument.BeginUnits"})
    EXPECT_NE(std::find(segmented.begin(), segmented.end(), member), segmented.end()) << member;
  const std::vector<std::string> together = RunMembers(Segmented(), Evaluation::kTogether);
  EXPECT_NE(std::find(together.begin(), together.end(), "VLDocument.EvaluateUnits"), together.end());
  const std::vector<std::string> one_by_one = RunMembers(Segmented(), Evaluation::kOneByOne);
  EXPECT_NE(std::find(one_by_one.begin(), one_by_one.end(), "VLFunction.funcall"), one_by_one.end());
}

TEST(RunFaultsTest, EachMemberFailingAlways) {
  // What still gets done; members not listed prevent every value.
  const std::map<std::string, std::string> still_written = {
      {"Document.ActiveUCS", "abc"},     {"Document.SetActiveUCS", "abc"},
      {"Document.UserCoordinateSystems", "abc"}, {"UcsCollection.Add", "abc"},
      {"Document.Application", "abc"},   {"Application.ZoomExtents", "abc"},
      {"Application.ZoomWindow", "abc"}, {"SelectionSets.Item", "abc"},
      {"SelectionSet.Delete", "abc"},    {"Entity.Handle", "c"},
      {"Entity.Copy", "abc"},            {"Entity.SetLayer", "abc"},
      {"Entity.Setcolor", "abc"},        {"Entity.SetLineweight", "abc"},
      {"Entity.Update", "abc"},          {"Entity.ScaleEntity", "abc"},
      {"Entity.GetBoundingBox", "abc"},  {"BlockReference.InsertionPoint", "abc"},
  };
  for (const std::string& member : RunMembers(ParcelMap::Parameters())) {
    SCOPED_TRACE(member);
    FaultMap f;
    f.map.Fail(member);
    f.map.Run();
    std::set<EntityId> expected;
    auto found = still_written.find(member);
    std::string letters = found == still_written.end() ? "" : found->second;
    if (letters.find('a') != std::string::npos) expected.insert(f.a);
    if (letters.find('b') != std::string::npos) expected.insert(f.b);
    if (letters.find('c') != std::string::npos) expected.insert(f.c);
    EXPECT_EQ(f.Check(), expected);
  }
}

TEST(RunFaultsTest, EachMemberFailingOnce) {
  struct Variant {
    const char* name;
    RunParameters parameters;
    Evaluation evaluation;
  };
  for (const Variant& variant : {Variant{"plain", ParcelMap::Parameters(), Evaluation::kAhead},
                                 Variant{"segmented", Segmented(), Evaluation::kAhead},
                                 Variant{"segmented in one request", Segmented(), Evaluation::kTogether},
                                 Variant{"segmented one by one", Segmented(), Evaluation::kOneByOne}}) {
    for (const std::string& member : RunMembers(variant.parameters, variant.evaluation)) {
      for (int skip : {0, 1, 3}) {
        SCOPED_TRACE(member + " after " + std::to_string(skip) + " calls, " + variant.name);
        FaultMap f(variant.parameters.CalcSegmentierung);
        EvaluateBy(f, variant.evaluation);
        f.map.Fail(member, skip, 1);
        f.map.Run(variant.parameters);
        f.Check();
      }
    }
  }
}

// Segmented, every member failing always: the run returns, and no label gets a wrong value.
TEST(RunFaultsTest, EachMemberFailingAlwaysSegmented) {
  for (const std::string& member : RunMembers(Segmented())) {
    SCOPED_TRACE(member);
    FaultMap f(true);
    f.map.Fail(member);
    f.map.Run(Segmented());
    f.Check();
  }
}

// Memory running out in any member ends the run there: it is no failure of one member to skip
// (the drawing is left half done, and the command line writes nothing of it).
TEST(RunFaultsTest, RunningOutOfMemoryEndsTheRun) {
  for (const std::string& member : RunMembers(Segmented())) {
    SCOPED_TRACE(member);
    FaultMap f(true);
    f.map.Fail(member, 0, 1, true);
    EXPECT_THROW(f.map.Run(Segmented()), std::bad_alloc);
  }
}

TEST(RunFaultsTest, MarkersNeedOnlyTheCopy) {
  FaultMap marked;
  marked.map.Run();
  EXPECT_EQ(marked.map.MarkerSources().size(), 1u);

  FaultMap uncopied;
  uncopied.map.Fail("Entity.Copy");
  uncopied.map.Run();
  EXPECT_TRUE(uncopied.map.drawing().Changes().added_entities.empty());

  FaultMap uncoloured;
  uncoloured.map.Fail("Entity.Setcolor");
  uncoloured.map.Run();
  const auto added = uncoloured.map.drawing().Changes().added_entities;
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(uncoloured.map.drawing().LayerName(uncoloured.map.drawing().LayerOf(added[0].entity)), "0");
  EXPECT_EQ(uncoloured.map.drawing().Lineweight(added[0].entity), 200);
}

TEST(RunFaultsTest, FailedRestoreOfTheUcsStillCleansUp) {
  FaultMap f;
  f.map.Fail("Document.SetActiveUCS", 1, 1);  // the restore at the end
  f.map.Run();
  EXPECT_FALSE(f.map.HasSelectionSet("OutLines"));
  EXPECT_FALSE(f.map.HasSelectionSet("Labels"));
  EXPECT_EQ(f.Check().size(), 3u);
}

}  // namespace
}  // namespace zav::testing
