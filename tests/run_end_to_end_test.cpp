// One run over a small parcel map at survey coordinates, every attribute checked by its value.
#include <gtest/gtest.h>

#include "tests/run_fixture.h"

namespace zav::testing {
namespace {

constexpr double kE = 32500000;  // UTM easting with zone prefix
constexpr double kN = 5600000;

TEST(RunEndToEndTest, ParcelMapAtSurveyCoordinates) {
  ParcelMap map;
  auto& build = map.build();
  auto rectangle = [&](const char* layer, double x0, double y0, double x1, double y1) {
    return build.Rectangle(layer, kE + x0, kN + y0, kE + x1, kN + y1);
  };
  auto label = [&](double x, double y, std::string area) {
    return build.Insert("LABEL", "PARZ", {kE + x, kN + y, 0}, {{"FLAECHE", std::move(area)}, {"NR", "4711"}});
  };
  // Parcel 1: 40 x 30, its east side a half circle of radius 15 bulging out (1553.43), with a
  // building of 100 inside. A label in the bulge lies outside the chord polygon.
  build.Polyline("FLURST", {{kE, kN, 0}, {kE + 40, kN, 1}, {kE + 40, kN + 30, 0}, {kE, kN + 30, 0}});
  rectangle("GEB", 5, 5, 15, 15);
  EntityId l1 = label(20, 20, "");
  EntityId l1_in_bulge = label(50, 15, "");
  // Parcel 2: 40 x 30 with a building of 50 inside and one crossing its east side.
  rectangle("FLURST", 60, 0, 100, 30);
  rectangle("GEB", 70, 5, 80, 10);
  EntityId crossing = rectangle("GEB", 95, 10, 105, 20);
  EntityId l2_filled = label(80, 20, "F=999,00m\xC2\xB2");
  EntityId l2 = label(65, 25, "");
  // Parcel 3: 40 x 30, its north side an arc of bulge -0.5 cutting in (a segment of 279.56).
  build.Polyline("FLURST",
                 {{kE, kN + 40, 0}, {kE + 40, kN + 40, 0}, {kE + 40, kN + 70, -0.5}, {kE, kN + 70, 0}});
  EntityId l3 = label(20, 50, "");
  EntityId l3_blank = label(10, 45, " ");
  EntityId unplaced = label(200, 200, "");

  RunParameters parameters = ParcelMap::Parameters();
  parameters.ValuePrefix = "F=";
  parameters.ValueSuffix = "m\xC2\xB2";
  map.Run(parameters);

  struct Expected {
    const char* name;
    EntityId label;
    const char* text;
  };
  const Expected expected[] = {
      {"parcel 1 less its building", l1, "F=1453,43m\xC2\xB2"},
      {"label in the bulge, outside the chords", l1_in_bulge, ""},
      {"held text kept", l2_filled, "F=999,00m\xC2\xB2"},
      {"parcel 2 less the building inside only", l2, "F=1150,00m\xC2\xB2"},
      {"parcel 3 with its arc cutting in", l3, "F=920,44m\xC2\xB2"},
      {"a blank is text", l3_blank, " "},
      {"outside every parcel", unplaced, ""},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(map.Text(e.label), e.text);
    EXPECT_EQ(map.Text(e.label, "NR"), "4711");
  }
  EXPECT_EQ(map.MarkerSources(), std::vector<EntityId>{crossing});
  EXPECT_TRUE(map.drawing().Changes().geometry_changed.empty());
}

}  // namespace
}  // namespace zav::testing
