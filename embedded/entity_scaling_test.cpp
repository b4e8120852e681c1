// Scalings that add up to nothing give every number back bit for bit, -0 included, whatever
// else is scaled beside: the records of many entities share one store and change their size
// from step to step.
#include "embedded/entity_scaling.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include "embedded/drawing.h"

namespace zav::embedded {
namespace {

// Adjacent doubles near 32.5 million lie 2^-28 apart, about 3.7e-9, so scaling such a coordinate
// by 0.001 and then by 1000 need not land on the old bits by arithmetic alone.
constexpr double kX = 32'512'345.678;  // UTM east with zone prefix
constexpr double kY = 5'612'345.678;

// Compared as integers because == on doubles takes -0 and +0 for equal and would hide a lost sign.
std::vector<uint64_t> Bits(std::initializer_list<double> numbers) {
  std::vector<uint64_t> bits;
  for (double n : numbers) bits.push_back(std::bit_cast<uint64_t>(n));
  return bits;
}
void Append(std::vector<uint64_t>& to, const std::vector<uint64_t>& more) { to.insert(to.end(), more.begin(), more.end()); }
std::vector<uint64_t> Bits(const Point3& p) { return Bits({p[0], p[1], p[2]}); }

// Every number of the entity that a scaling may touch, as bits (a reference with its attributes).
std::vector<uint64_t> NumberBits(const Drawing& drawing, EntityId entity) {
  std::vector<uint64_t> bits;
  switch (drawing.Kind(entity)) {
    case EntityKind::kBlockReference: {
      const BlockReferenceData& d = drawing.BlockReference(entity);
      Append(bits, Bits(d.insertion));
      Append(bits, Bits(d.scale));
      // Scalings leave rotation alone; it is recorded so that a stray write to it shows as well.
      Append(bits, Bits({d.rotation}));
      for (EntityId attribute : d.attributes) Append(bits, NumberBits(drawing, attribute));
      break;
    }
    case EntityKind::kAttribute: {
      const TextPlacement& p = drawing.Attribute(entity).placement;
      Append(bits, Bits(p.position));
      Append(bits, Bits(p.alignment));
      Append(bits, Bits({p.height, p.rotation, p.width_factor}));
      break;
    }
    case EntityKind::kLwPolyline: {
      const PolylineData& d = drawing.Polyline(entity);
      // A uniform scaling keeps each segment's included angle, so the bulge must stay the same at
      // every step.
      for (const Vertex& v : d.vertices) Append(bits, Bits({v.x, v.y, v.bulge}));
      Append(bits, Bits({d.elevation}));
      break;
    }
    case EntityKind::kCircle: {
      const CircleData& d = drawing.Circle(entity);
      Append(bits, Bits(d.center));
      Append(bits, Bits({d.radius}));
      break;
    }
    // The bits stay empty for such a kind, and two empty lists compare equal, so only this failure
    // keeps the test from passing unnoticed.
    default: ADD_FAILURE() << "kind not covered";
  }
  return bits;
}

EntityId Label(Drawing& drawing, Point3 insertion, Point3 scale, std::vector<TextPlacement> placements) {
  BlockReferenceData data;
  data.block = drawing.AddBlock("LABEL");
  data.insertion = insertion;
  data.scale = scale;
  const EntityId reference = drawing.AddBlockReference(Container::Model(), {}, data);
  for (const TextPlacement& placement : placements) drawing.AddAttribute(reference, {}, {"T", "", placement});
  return reference;
}

// A left-aligned text does not use its alignment point, but scalings change that point all the
// same, so it has to come back too.
TextPlacement At(Point3 position, Point3 alignment, double height, int16_t horizontal = 0) {
  TextPlacement p;
  p.position = position;
  p.alignment = alignment;
  p.height = height;
  p.horizontal = horizontal;
  return p;
}

struct Case {
  const char* name;
  // A function rather than an entity, since each case is built twice: in the shared drawing and in
  // one of its own.
  std::function<EntityId(Drawing&)> make;  // the entity to scale
  Point3 anchor;  // near it: the base points of the steps lie around this one
};

struct Step {
  double factor;
  Point3 offset;  // of the base point from the case's anchor
};

TEST(Scaling, PackedRecordsGiveBackEveryNumberBitForBit) {
  const Point3 survey{kX + 0.123456789, kY + 0.987654321, 0};
  const Case cases[] = {
      {"label at survey coordinates, left-aligned and centred attribute",
       [&](Drawing& d) {
         // The first attribute's alignment lies at 0,0,0, far from the base point, so scaling
         // moves it; its +0 originals need only a code in the header, no words.
         return Label(d, survey, {1, 1, 1},
                      {At({kX + 1.1234, kY + 1.0876, 0}, {0, 0, 0}, 0.8),
                       At({kX - 0.75, kY + 0.3, 0}, {kX - 0.25, kY + 0.3, 0}, 2.5, 1)});
       },
       survey},
      {"label at the origin with -0, mirrored and scaled",
       [](Drawing& d) {
         // With no shift, an anchor coordinate of -0 becomes -0 + scale * 0 + 0 = +0. Neither the
         // number now, nor the code for +0, nor undoing the similarity gives -0 back, so it has to
         // be stored in full.
         return Label(d, {-0.0, 3.25, -0.0}, {-1, 1.7, 1},
                      {At({0.5, -0.0, -0.0}, {-0.0, -0.0, 0}, 1), At({-0.0, 0, 0}, {0.5, 0.5, 0}, 0.3, 4)});
       },
       {0, 3.25, 0}},
      {"copy of a label",
       [&](Drawing& d) { return d.Copy(Label(d, survey, {2, 2, 1}, {At(survey, {0, 0, 0}, 1)})); },
       survey},
      {"attribute scaled on its own",
       [&](Drawing& d) {
         return d.BlockReference(Label(d, survey, {1, 1, 1}, {At({kX + 3, kY - 2, 0.5}, {0, 0, 0}, 0.8)}))
             .attributes[0];
       },
       survey},
      {"polyline with bulges, elevation -0",
       [](Drawing& d) {
         // A polyline comes back from the whole copy kept beside the packed records, bulges and
         // the -0 elevation included.
         PolylineData data{{{kX, kY, 0.5}, {kX + 7.1, kY - 0.0, -1}, {kX + 3, kY + 9, 0}}, true, -0.0, {}};
         return d.AddLwPolyline(Container::Model(), {}, data);
       },
       {kX, kY, 0}},
      {"circle of radius 0", [](Drawing& d) { return d.AddCircle(Container::Model(), {}, {{kX, kY, 0}, 0}); },
       {kX, kY, 0}},
  };
  struct Steps {
    const char* name;
    std::vector<Step> steps;  // they add up to nothing
  };
  // The factors of each sequence multiply to 1 within rounding, and later steps undo earlier ones
  // in reverse order about the same points. In the last one, for an entity anchored at the case's
  // anchor, the x shift runs -6.6, -5.49, -6.6, 0 while the scale runs 3, 2.1, 3, 1; only the
  // final step meets both limits for being back.
  const Steps sequences[] = {
      {"shrunk and restored about the anchor", {{0.001, {}}, {1000, {}}}},
      {"shrunk twice, then grown", {{0.5, {0.3, 0.1, 0}}, {0.5, {0.3, 0.1, 0}}, {4, {0.3, 0.1, 0}}}},
      {"moved by a real change, then undone about other points",
       {{3, {3.3, 1.7, 0}}, {0.7, {-2.9, 5.1, 0}}, {1 / 0.7, {-2.9, 5.1, 0}}, {1 / 3.0, {3.3, 1.7, 0}}}},
  };
  for (const Steps& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    // All cases in one drawing, and each alone in one of its own.
    Drawing together;
    std::vector<EntityId> entities;
    std::vector<std::vector<uint64_t>> before;
    std::vector<std::unique_ptr<Drawing>> alone;
    std::vector<EntityId> alone_entities;
    for (const Case& c : cases) {
      entities.push_back(c.make(together));
      // Taken before the first step, as the reference for the final comparison.
      before.push_back(NumberBits(together, entities.back()));
      alone.push_back(std::make_unique<Drawing>());
      alone_entities.push_back(c.make(*alone.back()));
    }
    for (std::size_t s = 0; s < sequence.steps.size(); ++s) {
      const Step& step = sequence.steps[s];
      for (std::size_t k = 0; k < std::size(cases); ++k) {
        // The first step runs from the last case to the first, so the slot table has to be widened
        // downwards while it already holds records.
        const std::size_t i = s % 2 ? k : std::size(cases) - 1 - k;  // lower entities after higher ones too
        const Point3 base = {cases[i].anchor[0] + step.offset[0], cases[i].anchor[1] + step.offset[1],
                             cases[i].anchor[2] + step.offset[2]};
        together.Scale(entities[i], base, step.factor);
        alone[i]->Scale(alone_entities[i], base, step.factor);
      }
      for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        SCOPED_TRACE(s);
        // Both drawings got the same steps, so a difference means that records sharing one store
        // disturbed each other, and it shows at the step where it happens.
        EXPECT_EQ(NumberBits(together, entities[i]), NumberBits(*alone[i], alone_entities[i]));
      }
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].name);
      EXPECT_EQ(NumberBits(together, entities[i]), before[i]);
    }
    // Every case was scaled in this drawing, yet an entity whose numbers are back must not remain
    // listed as changed.
    EXPECT_TRUE(together.Changes().geometry_changed.empty());
  }
}

}  // namespace
}  // namespace zav::embedded
