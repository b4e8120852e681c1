// The selection queries on the embedded drawing editor's named selection sets.
#include <gtest/gtest.h>

#include "run/selection_queries.h"
#include "tests/run_fixture.h"

namespace zav::testing {
namespace {

class SelectionQueriesTest : public ::testing::Test {
 protected:
  SelectionQueriesTest() {
    map_.Outline(0, 0, 100, 100);
    map_.build().Line("FLURST", {0, 0, 0}, {5, 5, 0});
    map_.build().Circle("FLURST", {50, 50, 0}, 3);
    map_.Label(50, 50);
    map_.Label(150, 50);
    map_.build().LabelBlock("ANDERS", {"FLAECHE"});
    map_.build().Insert("LABEL", "ANDERS", {20, 20, 0});
  }
  host::HostDocument& document() { return map_.Open(); }

  ParcelMap map_;
};

TEST_F(SelectionQueriesTest, GetSelectionSetRecreatesOrKeeps) {
  auto first = GetSelectionSet(document(), "S", false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Count(), 0);  // absent: a new empty set
  EXPECT_EQ(SelectByLayer(first, "FLURST"), 3);

  auto kept = GetSelectionSet(document(), "S", false);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Count(), 3);

  auto renewed = GetSelectionSet(document(), "S", true);
  ASSERT_NE(renewed, nullptr);
  EXPECT_EQ(renewed->Count(), 0);
  EXPECT_EQ(document().SelectionSets()->Item("S")->Count(), 0);

  auto fresh = GetSelectionSet(document(), "NEU", true);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Name(), "NEU");
}

TEST_F(SelectionQueriesTest, CountsAndMissingSets) {
  auto set = GetSelectionSet(document(), "S", true);
  EXPECT_EQ(SelectByLayer(set, "LEER"), 0);
  EXPECT_EQ(SelectByLayer(set, "flurst"), 3);  // every kind of object on the layer
  EXPECT_EQ(SelectBlocksByName(set, "PARZ", true), 2);  // only references, only of that block
  EXPECT_EQ(SelectBlocksByName(set, "ANDERS", false), 3);  // added to the two already there
  EXPECT_EQ(SelectByLayer(nullptr, "FLURST"), -1);
  EXPECT_EQ(SelectBlocksByName(nullptr, "PARZ", true), -1);
}

TEST_F(SelectionQueriesTest, BlocksInPolygonTakeOnlyWholeReferences) {
  auto set = GetSelectionSet(document(), "S", true);
  // The label at (50, 50) reaches 0.5 to each side: the first polygon holds only part of it.
  EXPECT_EQ(SelectBlocksInPolygon(*set, "PARZ", {0, 0, 0, 50.2, 0, 0, 50.2, 100, 0, 0, 100, 0}), 0);
  EXPECT_EQ(SelectBlocksInPolygon(*set, "PARZ", {0, 0, 0, 100, 0, 0, 100, 100, 0, 0, 100, 0}), 1);
  EXPECT_EQ(SelectBlocksInPolygon(*set, "PARZ", {0, 0, 0, 200, 0, 0, 200, 100, 0, 0, 100, 0}), 2);
}

TEST_F(SelectionQueriesTest, RefusedLookupsLeaveNoSet) {
  map_.Fail("SelectionSets.Add");
  map_.Fail("SelectionSets.Item");
  EXPECT_EQ(GetSelectionSet(document(), "S", true), nullptr);
}

}  // namespace
}  // namespace zav::testing
