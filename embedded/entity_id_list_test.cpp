#include "embedded/entity_id_list.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zav::embedded {
namespace {

std::vector<EntityId> Ids(const EntityIdList& list) { return {list.begin(), list.end()}; }

// Lists of every length around the change from in place to the heap and its growth steps keep
// their ids in order through pushes, copies, moves and assignments.
TEST(EntityIdListTest, KeepsItsIdsAtEveryLength) {
  for (uint32_t length : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 16u, 17u, 100u}) {
    SCOPED_TRACE(length);
    EntityIdList list;
    std::vector<EntityId> expected;
    for (uint32_t i = 0; i < length; ++i) {
      const EntityId id = 0xFFFFFFF0u - 7 * i;  // ids near the top of the range
      list.push_back(id);
      expected.push_back(id);
      ASSERT_EQ(Ids(list), expected);
    }
    EXPECT_EQ(list.size(), expected.size());
    EXPECT_EQ(list.empty(), expected.empty());
    const EntityIdList copy = list;
    EXPECT_EQ(Ids(copy), expected);
    EXPECT_TRUE(copy == list);
    EntityIdList moved = std::move(list);
    EXPECT_EQ(Ids(moved), expected);
    EXPECT_TRUE(list.empty());  // NOLINT: a moved-from list is empty
    EntityIdList assigned{1, 2, 3, 4, 5};
    assigned = copy;
    EXPECT_EQ(Ids(assigned), expected);
    assigned = std::move(moved);
    EXPECT_EQ(Ids(assigned), expected);
    if (length > 0) {
      assigned[length - 1] = 42;
      EXPECT_FALSE(assigned == copy);
    }
    assigned.clear();
    EXPECT_TRUE(assigned.empty());
  }
}

}  // namespace
}  // namespace zav::embedded
