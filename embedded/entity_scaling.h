// Scaling entity records about a base point with an exact way back: per scaled entity one
// similarity and the numbers it changes as they were before the first scaling; when the
// scalings add up to nothing again (0.001 then 1000 about the same point), the original numbers
// come back exactly. A scaled entity's state is packed into a few words: an original number
// that is still as it was, is 0 or 1, or comes back exactly by undoing the similarity costs
// none, nor does a zero shift. Also the normal and anchor of each kind's numbers.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "embedded/chunked_table.h"
#include "embedded/entity_data.h"

namespace zav::embedded {

// The OCS normal of a record, and an anchor of its numbers in that OCS.
Point3 NormalOf(const PolylineData& d);
Point3 NormalOf(const BlockReferenceData& d);
Point3 NormalOf(const AttributeData& d);
Point3 NormalOf(const AttributeDefinitionData& d);
Point3 NormalOf(const TextData& d);
Point3 NormalOf(const LineData& d);
Point3 NormalOf(const CircleData& d);
Point3 NormalOf(const ArcData& d);
Point3 NormalOf(const GenericData& d);
Point3 AnchorOf(const PolylineData& d);
Point3 AnchorOf(const BlockReferenceData& d);
Point3 AnchorOf(const AttributeData& d);
Point3 AnchorOf(const AttributeDefinitionData& d);
Point3 AnchorOf(const TextData& d);
Point3 AnchorOf(const LineData& d);
Point3 AnchorOf(const CircleData& d);
Point3 AnchorOf(const ArcData& d);
Point3 AnchorOf(const GenericData& d);

class EntityScalings {
 public:
  // Scales an entity's numbers about a base point (world coordinates) by a positive factor. A
  // text keeps its string: only its placement goes back. Throws zav::Error, with the entity as
  // it was, when the packed records would outgrow 32-bit positions (about 16 GB of them).
  void Scale(EntityId entity, PolylineData& data, const Point3& base_point, double factor);
  void Scale(EntityId entity, BlockReferenceData& data, const Point3& base_point, double factor);
  void Scale(EntityId entity, AttributeData& data, const Point3& base_point, double factor);
  void Scale(EntityId entity, AttributeDefinitionData& data, const Point3& base_point, double factor);
  void Scale(EntityId entity, TextData& data, const Point3& base_point, double factor);
  void Scale(EntityId entity, LineData& data, const Point3& base_point, double factor);
  void Scale(EntityId entity, CircleData& data, const Point3& base_point, double factor);
  void Scale(EntityId entity, ArcData& data, const Point3& base_point, double factor);
  void Scale(EntityId entity, GenericData& data, const Point3& base_point, double factor);

  // Whether the entity's numbers differ from the ones it had before its first scaling.
  bool IsScaled(EntityId entity) const;
  std::size_t SlotCount() const { return first_slot_ + slot_.size(); }  // entities below this may be scaled

  // The numbers scalings change, as they were, in a fixed array beginning with the anchor:
  //   block reference: insertion, scale factors
  //   text, attribute, attribute definition: position, alignment, height
  //   line: start, end; circle, arc: centre, radius; generic: its extents' corners, when it has any
  //   polyline: its first vertex and elevation (the whole record is kept beside)
  using Originals = std::array<double, 7>;
  // The longest packed record: a header, then the scale, the shift, its error and every original,
  // each number in two words.
  static constexpr std::size_t kMostWords = 1 + 2 * (1 + 3 + 1 + std::tuple_size_v<Originals>);
  // The scalings since then as one similarity about the anchor (entity's OCS):
  // p - anchor -> scale * (p - anchor) + shift.
  struct Record {
    double scale = 1;
    Point3 shift{};
    double shift_error = 0;  // bound of the rounding error accumulated in shift
    Originals original{};
  };

 private:
  template <class T>
  void ScaleRecord(EntityId entity, T& data, const Point3& base_point, double factor);
  // The record of the entity at `at` in words_, given its numbers now and which are lengths.
  Record Load(uint32_t at, const Originals& now, uint32_t lengths) const;
  // Packs the record of `entity` (numbers now as given) into words_, in place when it fits.
  void Store(EntityId entity, const Record& record, const Originals& now, uint32_t lengths);
  // Slots reach from the lowest entity scaled to the highest one.
  void Cover(EntityId entity);
  uint32_t& Slot(EntityId entity) { return slot_[entity - first_slot_]; }
  uint32_t Slot(EntityId entity) const { return slot_[entity - first_slot_]; }
  void Release(EntityId entity);

  static constexpr uint32_t kNoSlot = UINT32_MAX;
  // Storage is given back when no entity is scaled any more, as after a run.
  ChunkedTable<uint32_t> slot_;  // per entity from first_slot_: where its record begins in words_, or kNoSlot
  EntityId first_slot_ = 0;
  ChunkedTable<uint32_t> words_;  // packed records, free ones included (see the .cpp)
  // By size in words, the last packed record given up, or kNoSlot; its first word holds the one
  // given up before it. Chained through the records themselves: when every label grows back at
  // the end of a run, lists of positions would grow by the hundred thousand.
  using FreeChains = std::array<uint32_t, kMostWords + 1>;
  FreeChains free_ = FreeNone();
  static FreeChains FreeNone() {
    FreeChains none;
    none.fill(kNoSlot);
    return none;
  }
  void GiveUp(uint32_t at);  // the record at `at` joins the chain of its size
  std::size_t in_use_ = 0;
  std::unordered_map<EntityId, PolylineData> polylines_;  // scaled polylines as they were
};

}  // namespace zav::embedded
