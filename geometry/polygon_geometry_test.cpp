/*
 * Checks path lengths and the removal of repeated points against values worked out by hand. A
 * Shape describes a polyline's answers and PolylineOf turns it into a mock, so the length tests go
 * through the same host calls as real use, failing ones included. Removing repeated points needs
 * no host and is tested on plain lists.
 */
#include "geometry/polygon_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "common/errors.h"
#include "host/testing/host_mocks.h"

namespace zav {
namespace {

using ::testing::NiceMock;
using ::testing::Return;
using testing::MockEntity;
using testing::MockLwPolyline;

constexpr double kPi = std::numbers::pi;

struct Shape {
  std::vector<double> coordinates;  // x0, y0, x1, y1, ...
  std::vector<double> bulges{};     // per start vertex; missing ones are 0
  bool closed = false;
};

// A polyline that answers with the shape; a bulge of NaN stands for a failing bulge read.
std::unique_ptr<NiceMock<MockLwPolyline>> PolylineOf(const Shape& shape) {
  auto polyline = std::make_unique<NiceMock<MockLwPolyline>>();
  ON_CALL(*polyline, Coordinates()).WillByDefault(Return(shape.coordinates));
  ON_CALL(*polyline, Closed()).WillByDefault(Return(shape.closed));
  // The bulges are copied into the function because the mock outlives the shape, which is often a
  // temporary.
  ON_CALL(*polyline, GetBulge).WillByDefault([bulges = shape.bulges](int32_t i) {
    double bulge = i >= 0 && static_cast<size_t>(i) < bulges.size() ? bulges[i] : 0.0;
    if (std::isnan(bulge)) throw HostError(host_error::kFailed, "bulge");
    return bulge;
  });
  return polyline;
}

// A bulge is the tangent of a quarter of the arc's angle, so a quarter circle has tan(pi / 8);
// over the chord from (0, 0) to (1, 1) its radius is 1 and its length pi / 2. The full circle is
// two half circles, the second being the closing segment with the bulge of the last vertex.
TEST(PolygonGeometryTest, PolylineLengthFollowsChordsAndArcs) {
  struct Case {
    const char* name;
    Shape shape;
    double length;
  };
  const std::vector<Case> cases = {
      {"half circle", {{0, 0, 2, 0}, {1}}, kPi},
      {"half circle turning the other way", {{0, 0, 2, 0}, {-1}}, kPi},
      {"full circle of two vertices", {{0, 0, 2, 0}, {1, 1}, true}, 2 * kPi},
      {"quarter circle", {{0, 0, 1, 1}, {std::tan(kPi / 8)}}, kPi / 2},
      {"bulge at the threshold is straight", {{0, 0, 2, 0}, {1e-6}}, 2.0},
      {"coinciding vertices with a bulge", {{3, 3, 3, 3}, {1}}, 0.0},
      {"open square has no closing side", {{0, 0, 10, 0, 10, 10, 0, 10}}, 30.0},
      {"closed square", {{0, 0, 10, 0, 10, 10, 0, 10}, {}, true}, 40.0},
      {"closed with last vertex on the first", {{0, 0, 10, 0, 10, 10, 0, 10, 0, 0}, {}, true}, 40.0},
      {"one vertex", {{5, 5}, {}, true}, 0.0},
      {"no vertex", {{}, {}, true}, 0.0},
      {"a failing bulge counts its segment as 0", {{0, 0, 10, 0, 10, 10}, {NAN, 0}}, 10.0},
      {"survey coordinates", {{32500000.5, 5600000.25, 32500003.5, 5600004.25}}, 5.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto polyline = PolylineOf(c.shape);
    // The tolerance grows with the length above 1 and stays at 1e-12 below it, so that an expected
    // 0 can be tested too.
    EXPECT_NEAR(PolylineLength(*polyline), c.length, 1e-12 * std::max(1.0, c.length));
  }
}

TEST(PolygonGeometryTest, BulgeJustAboveTheThresholdIsAnArc) {
  auto polyline = PolylineOf({{0, 0, 2, 0}, {1.1e-6}});
  double length = PolylineLength(*polyline);
  EXPECT_NE(length, 2.0);
  // The arc exceeds its chord by about 2/3 of the bulge squared, here some 1.6e-12 on a length of
  // 2: enough to differ from 2.0, yet well inside the tolerance.
  EXPECT_NEAR(length, 2.0, 1e-11);
}

TEST(PolygonGeometryTest, PolylineLengthOfOtherEntitiesAndFailures) {
  NiceMock<MockEntity> circle;
  EXPECT_EQ(PolylineLength(circle), 0.0);

  auto unreadable = PolylineOf({{0, 0, 1, 0}});
  ON_CALL(*unreadable, Coordinates()).WillByDefault([]() -> std::vector<double> {
    throw HostError(host_error::kFailed, "coordinates");
  });
  EXPECT_EQ(PolylineLength(*unreadable), -1.0);

  auto unknown_closure = PolylineOf({{0, 0, 1, 0}});
  ON_CALL(*unknown_closure, Closed()).WillByDefault([]() -> bool {
    throw HostError(host_error::kFailed, "closed");
  });
  // The open segment could be measured, but without knowing whether the path closes the total
  // would be a guess, so it is -1.
  EXPECT_EQ(PolylineLength(*unknown_closure), -1.0);
}

TEST(PolygonGeometryTest, SegmentLengthOutsideTheArrayIsZero) {
  auto polyline = PolylineOf({{0, 0, 3, 4}});
  const std::vector<double> coordinates{0, 0, 3, 4};
  EXPECT_EQ(SegmentLength(*polyline, coordinates, 0, 1), 5.0);
  // Vertex 2 would need the array's elements 4 and 5, and the array ends at 3.
  EXPECT_EQ(SegmentLength(*polyline, coordinates, 1, 2), 0.0);
  EXPECT_EQ(SegmentLength(*polyline, coordinates, -1, 0), 0.0);
  // A NaN coordinate makes the chord NaN, which is turned into 0 so that it cannot spoil a sum.
  EXPECT_EQ(SegmentLength(*polyline, {0, 0, NAN, 4}, 0, 1), 0.0);
}

// In the drift case the second point lies 0.000006 from the first and is dropped. The third lies
// as near to the second but 0.000012 from the first, the last one kept, and so it stays.
TEST(PolygonGeometryTest, RemoveDuplicateVerticesComparesWithTheLastKeptPoint) {
  struct Case {
    const char* name;
    VertexList input;
    VertexList kept;
  };
  const std::vector<Case> cases = {
      {"drift below the tolerance accumulates",
       {0, 0, 0, 0.000006, 0, 0, 0.000012, 0, 0},
       {0, 0, 0, 0.000012, 0, 0}},
      {"the last point is never compared with the first",
       {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 0, 0},
       {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 0, 0}},
      {"all within the tolerance of the first", {1, 1, 0, 1.000005, 1, 0, 1, 0.999995, 0.000009}, {1, 1, 0}},
      {"z counts too", {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 1}},
      {"one coordinate beyond is enough", {0, 0, 0, 0, 0.0000101, 0}, {0, 0, 0, 0, 0.0000101, 0}},
      {"empty", {}, {}},
      {"less than a point", {1, 2}, {}},
      {"a partial point at the end is left out", {1, 2, 0, 5}, {1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RemoveDuplicateVertices(c.input), c.kept);
  }
}

}  // namespace
}  // namespace zav
