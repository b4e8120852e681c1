/*
 * Checks the pick rules against one small drawing that holds an outline, a label block with two
 * attributes and a free text. The fixture rebuilds it for each test and keeps the entity ids; a
 * table of points then goes through ObjectAtPoint, and kind, entity, reference and point are
 * compared.
 */
#include "desktop/object_at_point.h"

#include <gtest/gtest.h>

#include "embedded/builder.h"

namespace zav::desktop {
namespace {

using embedded::EntityId;
using embedded::ScriptedPick;

// Near 32500000 neighbouring floats are 2 apart, so the 0.05 offset below survives only in double
// arithmetic.
constexpr double kX = 32500000, kY = 5600000;  // survey coordinates

class ObjectAtPointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    embedded::DrawingBuilder build(drawing_);
    outline_ = build.Rectangle("FLST", kX, kY, kX + 20, kY + 20);
    build.LabelBlock("LABEL", {"FLAECHE", "NR"}, 4);
    label_ = build.Insert("LABELS", "LABEL", {kX + 10, kY + 10, 0}, {{"FLAECHE", ""}, {"NR", "17"}});
    text_ = build.Text("TXT", {kX + 2, kY + 2, 0}, "Hallo", 1);
  }
  // The box is dereferenced unchecked, so the entity must have extents.
  std::pair<double, double> CentreOf(EntityId entity) const {
    auto box = drawing_.Extents(entity);
    return {(box->min[0] + box->max[0]) / 2, (box->min[1] + box->max[1]) / 2};
  }

  embedded::Drawing drawing_;
  EntityId outline_ = 0, label_ = 0, text_ = 0;
};

TEST_F(ObjectAtPointTest, PicksWhatLiesUnderTheCursor) {
  // Index 1 is NR, which holds "17"; FLAECHE at index 0 is empty.
  const EntityId number = drawing_.BlockReference(label_).attributes[1];
  const auto [number_x, number_y] = CentreOf(number);
  const auto [text_x, text_y] = CentreOf(text_);
  struct Case {
    const char* name;
    double x, y;
    ScriptedPick::Kind kind;
    EntityId entity;
    EntityId reference;
  };
  // With tolerance 0.1 the edge case lies 0.05 off the line and hits, while the inside case is at
  // least 4 units from every edge.
  const Case cases[] = {
      {"on the outline's edge", kX + 0.05, kY + 5, ScriptedPick::Kind::kEntity, outline_, 0},
      {"inside the outline, far from its edges", kX + 5, kY + 16, ScriptedPick::Kind::kNothing, 0, 0},
      {"an attribute's text", number_x, number_y, ScriptedPick::Kind::kNested, number, label_},
      {"inside a text's box", text_x, text_y, ScriptedPick::Kind::kEntity, text_, 0},
      {"far away", kX + 500, kY - 500, ScriptedPick::Kind::kNothing, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptedPick pick = ObjectAtPoint(drawing_, c.x, c.y, 0.1);
    EXPECT_EQ(pick.kind, c.kind);
    EXPECT_EQ(pick.entity, c.entity);
    EXPECT_EQ(pick.reference, c.reference);
    if (c.kind != ScriptedPick::Kind::kNothing) {
      // The pick carries the clicked point itself, not one snapped to the entity.
      EXPECT_EQ(pick.point, (embedded::Point3{c.x, c.y, 0}));
    }
  }
}

}  // namespace
}  // namespace zav::desktop
