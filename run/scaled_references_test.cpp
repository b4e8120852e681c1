#include "run/scaled_references.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/testing/host_mocks.h"

namespace zav {
namespace {

// Each reference comes back with the base it was added with, bit for bit, in the order added,
// wherever the heights kept apart fall among the plain ones.
TEST(ScaledReferencesTest, EveryBaseComesBackBitForBit) {
  struct Case {
    std::string name;
    std::vector<double> heights;  // one reference per height
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {"none", {}},
      {"all in the plane", {0.0, 0.0, 0.0}},
      {"a height first, between and last", {2.5, 0.0, -1e-300, 0.0, 0.0, 7.0}},
      {"minus zero kept", {0.0, -0.0, 0.0}},
      {"NaN kept", {nan, 0.0}},
      {"every one raised", {1.0, 2.0, 3.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScaledReferences scaled;
    std::vector<std::shared_ptr<testing::MockBlockReference>> references;
    std::vector<host::Point3> bases;
    for (std::size_t i = 0; i < c.heights.size(); ++i) {
      references.push_back(std::make_shared<testing::MockBlockReference>());
      bases.push_back({1e6 + 0.1 * static_cast<double>(i), -0.0, c.heights[i]});
      scaled.Add(references.back(), bases.back());
    }
    ASSERT_EQ(scaled.size(), c.heights.size());
    std::size_t at = 0;
    scaled.ForEach([&](host::BlockReference& reference, const host::Point3& base) {
      ASSERT_LT(at, bases.size());
      EXPECT_EQ(&reference, references[at].get());
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(std::bit_cast<uint64_t>(base[k]), std::bit_cast<uint64_t>(bases[at][k])) << at << "," << k;
      }
      ++at;
    });
    EXPECT_EQ(at, bases.size());
    scaled.Clear();
    EXPECT_EQ(scaled.size(), 0u);
  }
}

}  // namespace
}  // namespace zav
