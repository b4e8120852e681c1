/*
 * Runs a table of normals through construction, indexing, copy, move and assignment between every
 * pair of them, and checks the bits after each step.
 */
#include "embedded/ocs_normal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace zav::embedded {
namespace {

// Bytes are compared because == would take -0.0 for 0.0, hiding a lost sign, and would find a NaN
// unequal to itself even when it was kept.
bool SameBits(const host::Point3& a, const host::Point3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every normal comes back with its very bits (a zero's sign included), through copies, moves and
// assignments between the default and others.
TEST(OcsNormalTest, EveryNormalComesBackBitForBit) {
  struct Case {
    const char* name;
    host::Point3 normal;
  };
  const std::vector<Case> cases = {
      {"default", {0, 0, 1}},
      {"negative zeros", {-0.0, -0.0, 1}},
      {"pointing down", {0, 0, -1}},
      {"tilted", {0.6, 0, 0.8}},
      {"not unit", {1e-300, 2, 3}},
      {"not a number", {std::nan(""), 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OcsNormal normal(c.normal);
    EXPECT_TRUE(SameBits(normal.value(), c.normal));
    EXPECT_TRUE(SameBits({normal[0], normal[1], normal[2]}, c.normal));
    OcsNormal copy = normal;
    EXPECT_TRUE(SameBits(copy.value(), c.normal));
    const OcsNormal moved = std::move(copy);
    EXPECT_TRUE(SameBits(moved.value(), c.normal));
    // The target starts out as each case in turn, so assignment has to replace a heap copy, drop
    // one for the default, or make one where there was none.
    for (const Case& other : cases) {
      OcsNormal assigned(other.normal);
      assigned = normal;
      EXPECT_TRUE(SameBits(assigned.value(), c.normal)) << other.name;
    }
  }
  EXPECT_TRUE(SameBits(OcsNormal().value(), {0, 0, 1}));
}

}  // namespace
}  // namespace zav::embedded
