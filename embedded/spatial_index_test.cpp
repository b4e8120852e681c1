#include "embedded/spatial_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace zav::embedded {
namespace {

// The index against a plain list of the same boxes: every query must give exactly the entities
// whose box meets the area, through builds, additions in batches, boxes that grow or shrink in
// place and entries that change.
class IndexAgainstList : public ::testing::Test {
 protected:
  IndexBox RandomBox(double size) {
    std::uniform_real_distribution<double> at(-1000, 1000), extent(0, size);
    const double x = 32'500'000 + at(random_), y = 5'600'000 + at(random_);
    return {x, y, x + extent(random_), y + extent(random_)};
  }

  void Add(EntityId id, const IndexBox& box) {
    const IndexEntry entry{id, id % 7, id % 3, id % 2 ? EntityKind::kLwPolyline : EntityKind::kBlockReference};
    list_[id] = {box, entry};
    index_.Insert(box, entry);
  }

  void ExpectSameAnswers(int queries) {
    ASSERT_EQ(index_.Size(), list_.size());
    for (int q = 0; q < queries; ++q) {
      const IndexBox area = RandomBox(q % 2 ? 50 : 400);
      std::vector<IndexItem> found;
      index_.Query(area, found);
      std::vector<EntityId> got, expected;
      for (const auto& [box, entry] : found) {
        got.push_back(entry.entity);
        EXPECT_EQ(box, list_.at(entry.entity).first);
        EXPECT_EQ(entry, list_.at(entry.entity).second);
      }
      for (const auto& [id, item] : list_) {
        if (item.first.Meets(area)) expected.push_back(id);
      }
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, expected) << "query " << q;
    }
  }

  std::mt19937 random_{12345};
  SpatialIndex index_;
  std::map<EntityId, std::pair<IndexBox, IndexEntry>> list_;
};

TEST_F(IndexAgainstList, BuildAdditionsAndChangesInPlace) {
  std::vector<IndexItem> items;
  for (EntityId id = 0; id < 20'000; id += 2) {  // odd ids come later
    IndexBox box = RandomBox(30);
    if (id % 500 == 0) box = {1, 1, 1, 1};  // a few points far away
    if (id % 998 == 0) box = {NAN, NAN, 0, 0};
    list_[id] = {box, {id, 0, 0, EntityKind::kLine}};
    items.push_back({box, list_[id].second});
  }
  index_.Build(items);
  ExpectSameAnswers(200);
  EXPECT_EQ(*index_.BoxOf(2), list_[2].first);
  EXPECT_EQ(index_.BoxOf(1), nullptr);

  // Enough additions to fill the batches several times and join the main tree once.
  for (EntityId id = 1; id < 12'000; id += 2) Add(id, RandomBox(30));
  ExpectSameAnswers(200);

  // Boxes moved across the map, grown and shrunk, in every part of the index; new layers.
  for (EntityId id = 0; id < 12'100; id += 3) {
    if (!list_.count(id)) continue;
    const IndexBox box = RandomBox(id % 2 ? 5 : 200);
    list_[id].first = box;
    index_.SetBox(id, box);
    if (id % 9 == 0) {
      list_[id].second.layer = 99;
      index_.SetEntry(list_[id].second);
    }
  }
  ExpectSameAnswers(300);
  EXPECT_EQ(*index_.BoxOf(3), list_[3].first);

  // The same area asked again after each kind of change.
  const IndexBox area{-50, -50, -40, -40};
  auto ask = [&] {
    std::vector<IndexItem> found;
    index_.Query(area, found);
    return found;
  };
  EXPECT_TRUE(ask().empty());
  index_.SetBox(4, {-45, -45, -44, -44});
  ASSERT_EQ(ask().size(), 1u);
  list_[4].second.layer = 42;
  index_.SetEntry(list_[4].second);
  EXPECT_EQ(ask().at(0).entry.layer, 42u);
  index_.Insert({-41, -41, -30, -30}, {50'000, 0, 0, EntityKind::kLine});
  EXPECT_EQ(ask().size(), 2u);
  index_.SetBox(4, {0, 0, 1, 1});
  EXPECT_EQ(ask().size(), 1u);
  // Moved twice between two queries: out of the area and back, then away again.
  index_.SetBox(4, {-600, -600, -500, -500});
  index_.SetBox(4, {-45, -45, -44, -44});
  EXPECT_EQ(ask().size(), 2u);
  index_.SetBox(50'000, {10, 10, 11, 11});
  index_.SetBox(50'000, {12, 12, 13, 13});
  EXPECT_EQ(ask().size(), 1u);
}

TEST_F(IndexAgainstList, EmptySmallAndDegenerate) {
  std::vector<IndexItem> found;
  index_.Query({0, 0, 1, 1}, found);
  EXPECT_TRUE(found.empty());
  index_.Build({});
  EXPECT_EQ(index_.Size(), 0u);
  Add(5, {0, 0, 0, 0});
  Add(6, {NAN, 0, 1, 1});  // meets nothing and hides nothing
  Add(7, {-INFINITY, -1, INFINITY, 1});
  index_.Query({0, 0, 0, 0}, found);  // touching counts
  std::vector<EntityId> ids;
  for (const auto& item : found) ids.push_back(item.entry.entity);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<EntityId>{5, 7}));
  ExpectSameAnswers(20);
}

// At survey coordinates the smallest gaps between boxes are far below what the tree's own
// numbers resolve: touching still counts and the least gap still parts them, for boxes added one
// by one and for a packed tree.
TEST_F(IndexAgainstList, GapsOfOneStepAtSurveyCoordinates) {
  const double x = 32'512'345.678, y = 5'612'345.678;
  const double after_x = std::nextafter(x, INFINITY), before_y = std::nextafter(y, -INFINITY);
  Add(1, {x - 1, y - 1, x, y});
  Add(2, {after_x, y, after_x + 1, y + 1});
  Add(3, {x - 1, before_y - 1, x + 1, before_y});
  struct Case {
    IndexBox area;
    std::vector<EntityId> found;
  };
  const std::vector<Case> cases = {
      {{x, y, x, y}, {1}},
      {{after_x, y, after_x, y}, {2}},
      {{x, before_y, x, before_y}, {1, 3}},
      {{after_x, std::nextafter(y, INFINITY), x + 2, y + 2}, {2}},
      {{x - 2, y - 2, std::nextafter(x - 1, -INFINITY), y + 2}, {}},
  };
  auto expect_cases = [&] {
    for (const Case& c : cases) {
      std::vector<IndexItem> found;
      index_.Query(c.area, found);
      std::vector<EntityId> ids;
      for (const auto& item : found) ids.push_back(item.entry.entity);
      std::sort(ids.begin(), ids.end());
      EXPECT_EQ(ids, c.found);
    }
  };
  expect_cases();
  std::vector<IndexItem> items;
  for (const auto& [id, item] : list_) items.push_back({item.first, item.second});
  index_.Build(items);
  expect_cases();
}

}  // namespace
}  // namespace zav::embedded
