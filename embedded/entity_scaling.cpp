#include "embedded/entity_scaling.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>

#include "common/errors.h"
#include "embedded/ocs.h"
#include "embedded/point.h"

namespace zav::embedded {
namespace {

using Originals = EntityScalings::Originals;
using Record = EntityScalings::Record;

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

void Put(Originals& o, std::size_t at, const Point3& p) {
  o[at] = p[0];
  o[at + 1] = p[1];
  o[at + 2] = p[2];
}
Point3 Get(const Originals& o, std::size_t at) { return {o[at], o[at + 1], o[at + 2]}; }

// The numbers that scalings change, each with its place among the originals: points go to
// point(at, field), lengths to length(at, field). Keeping, scaling and restoring all go by it.
template <class OnPoint, class OnLength>
void Fields(BlockReferenceData& d, OnPoint&& point, OnLength&& length) {
  point(0, d.insertion);
  for (std::size_t i = 0; i < 3; ++i) length(3 + i, d.scale[i]);
}
template <class OnPoint, class OnLength>
void Fields(TextPlacement& p, OnPoint&& point, OnLength&& length) {
  point(0, p.position);
  point(3, p.alignment);
  length(6, p.height);
}
template <class OnPoint, class OnLength>
void Fields(AttributeData& d, OnPoint&& point, OnLength&& length) { Fields(d.placement, point, length); }
template <class OnPoint, class OnLength>
void Fields(AttributeDefinitionData& d, OnPoint&& point, OnLength&& length) { Fields(d.placement, point, length); }
template <class OnPoint, class OnLength>
void Fields(TextData& d, OnPoint&& point, OnLength&& length) { Fields(d.placement, point, length); }
template <class OnPoint, class OnLength>
void Fields(LineData& d, OnPoint&& point, OnLength&&) {
  point(0, d.start);
  point(3, d.end);
}
template <class OnPoint, class OnLength>
void Fields(CircleData& d, OnPoint&& point, OnLength&& length) {
  point(0, d.center);
  length(3, d.radius);
}
template <class OnPoint, class OnLength>
void Fields(ArcData& d, OnPoint&& point, OnLength&& length) {
  point(0, d.center);
  length(3, d.radius);
}
template <class OnPoint, class OnLength>
void Fields(GenericData& d, OnPoint&& point, OnLength&&) {
  if (!d.extents) return;
  point(0, d.extents->min);
  point(3, d.extents->max);
}

// The numbers that scalings change, as they are now. A polyline keeps only its anchor here; its
// vertices are kept whole beside the records.
void Keep(PolylineData& d, Originals& o) { Put(o, 0, AnchorOf(d)); }
template <class T>
void Keep(T& d, Originals& o) {
  Fields(d, [&](std::size_t at, const Point3& p) { Put(o, at, p); }, [&](std::size_t at, double v) { o[at] = v; });
}

// An original point under the record's similarity.
Point3 Scaled(const Record& s, std::size_t at) {
  const Point3 anchor = Get(s.original, 0);
  Point3 out;
  for (int i = 0; i < 3; ++i) out[i] = anchor[i] + s.scale * (s.original[at + i] - anchor[i]) + s.shift[i];
  return out;
}

// The original numbers under the record's similarity.
void Apply(const Record& s, const PolylineData& original, PolylineData& data) {
  const Point3 anchor = Get(s.original, 0);
  for (std::size_t i = 0; i < data.vertices.size(); ++i) {
    const Point3 p{original.vertices[i].x, original.vertices[i].y, original.elevation};
    Point3 q;
    for (int k = 0; k < 3; ++k) q[k] = anchor[k] + s.scale * (p[k] - anchor[k]) + s.shift[k];
    data.vertices[i].x = q[0];
    data.vertices[i].y = q[1];
    if (i == 0) data.elevation = q[2];
  }
}
template <class T>
void Apply(const Record& s, T& data) {
  Fields(data, [&](std::size_t at, Point3& p) { p = Scaled(s, at); },
         [&](std::size_t at, double& v) { v = s.original[at] * s.scale; });
}

// The original numbers, exactly.
template <class T>
void Restore(const Originals& o, T& data) {
  Fields(data, [&](std::size_t at, Point3& p) { p = Get(o, at); }, [&](std::size_t at, double& v) { v = o[at]; });
}

// A packed record in 32-bit words: a header, then numbers of two words each: the scale, the
// shift's components that are not +0, the shift error unless it is the one a single scaling
// leaves, and the originals that their code in the header does not tell. Header bits 0-2: shift
// component stored; bit 3: shift error stored; bits 4 + 3i to 6 + 3i: the code of original i;
// bits 27-31: the size in words. A record lies in one chunk of the table, so that it is read and
// written through a pointer. Numbers go bit for bit (-0 stays -0).
enum OriginalCode : uint32_t {
  kAsNow = 0,  // the entity's number now is the original: the scalings left it as it was
  kStored = 1,
  kZero = 2,  // +0
  kOne = 3,
  kUndone = 4,  // the number now taken back through the similarity gives the original exactly
};
using Packed = std::array<uint32_t, EntityScalings::kMostWords>;

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }
uint32_t CodeOf(uint32_t header, std::size_t i) { return header >> (4 + 3 * i) & 7; }
void Put(Packed& words, std::size_t& size, double v) {
  words[size++] = static_cast<uint32_t>(Bits(v));
  words[size++] = static_cast<uint32_t>(Bits(v) >> 32);
}
double Take(const uint32_t*& words) {
  const uint64_t low = *words++;
  return std::bit_cast<double>(low | uint64_t{*words++} << 32);
}
constexpr int kSizeShift = 27;

// The shift error after a single scaling, which starts from no shift: then the largest
// component is the whole magnitude of the shift.
double SingleStepError(const Point3& shift) {
  return 4 * kEpsilon * std::max({std::abs(shift[0]), std::abs(shift[1]), std::abs(shift[2])});
}

// Which originals are lengths (bit i for original i); the others are point coordinates.
template <class T>
uint32_t LengthsOf(T& data) {
  uint32_t lengths = 0;
  Fields(data, [](std::size_t, const Point3&) {}, [&](std::size_t at, double) { lengths |= 1u << at; });
  return lengths;
}
uint32_t LengthsOf(PolylineData&) { return 0; }

// Original i guessed from the number now by undoing the similarity; originals 0-2 (the
// anchor) must be known for the others. Packing and loading must get the same bits: sums and
// quotients only, which no compiler fuses.
double Undone(const Record& r, const Originals& now, uint32_t lengths, std::size_t i) {
  if (i < 3) return now[i] - r.shift[i];
  if (lengths >> i & 1) return now[i] / r.scale;
  const std::size_t k = i % 3;
  return r.original[k] + (now[i] - r.shift[k] - r.original[k]) / r.scale;
}

std::size_t SizeOf(uint32_t header) { return header >> kSizeShift; }

// The record packed; `now` holds the entity's numbers as they are with the record applied.
std::size_t Pack(const Record& r, const Originals& now, uint32_t lengths, Packed& words) {
  uint32_t header = 0;
  std::size_t size = 1;
  Put(words, size, r.scale);
  for (std::size_t i = 0; i < 3; ++i) {
    if (Bits(r.shift[i]) == 0) continue;
    header |= 1u << i;
    Put(words, size, r.shift[i]);
  }
  if (Bits(r.shift_error) != Bits(SingleStepError(r.shift))) {
    header |= 8;
    Put(words, size, r.shift_error);
  }
  for (std::size_t i = 0; i < r.original.size(); ++i) {
    const uint64_t bits = Bits(r.original[i]);
    uint32_t code = kStored;
    if (bits == Bits(now[i])) code = kAsNow;
    else if (bits == Bits(0.0)) code = kZero;
    else if (bits == Bits(1.0)) code = kOne;
    else if (bits == Bits(Undone(r, now, lengths, i))) code = kUndone;
    else Put(words, size, r.original[i]);
    header |= code << (4 + 3 * i);
  }
  words[0] = header | static_cast<uint32_t>(size) << kSizeShift;
  return size;
}

}  // namespace

Point3 NormalOf(const PolylineData& d) { return d.normal; }
Point3 NormalOf(const BlockReferenceData& d) { return d.normal; }
Point3 NormalOf(const AttributeData& d) { return d.placement.normal; }
Point3 NormalOf(const AttributeDefinitionData& d) { return d.placement.normal; }
Point3 NormalOf(const TextData& d) { return d.placement.normal; }
Point3 NormalOf(const LineData&) { return {0, 0, 1}; }
Point3 NormalOf(const CircleData& d) { return d.normal; }
Point3 NormalOf(const ArcData& d) { return d.normal; }
Point3 NormalOf(const GenericData&) { return {0, 0, 1}; }

Point3 AnchorOf(const PolylineData& d) {
  if (d.vertices.empty()) return {0, 0, d.elevation};
  return {d.vertices[0].x, d.vertices[0].y, d.elevation};
}
Point3 AnchorOf(const BlockReferenceData& d) { return d.insertion; }
Point3 AnchorOf(const AttributeData& d) { return d.placement.position; }
Point3 AnchorOf(const AttributeDefinitionData& d) { return d.placement.position; }
Point3 AnchorOf(const TextData& d) { return d.placement.position; }
Point3 AnchorOf(const LineData& d) { return d.start; }
Point3 AnchorOf(const CircleData& d) { return d.center; }
Point3 AnchorOf(const ArcData& d) { return d.center; }
Point3 AnchorOf(const GenericData& d) { return d.extents ? d.extents->min : Point3{}; }

template <class T>
void EntityScalings::ScaleRecord(EntityId entity, T& data, const Point3& base_point, double factor) {
  if (words_.size() > kNoSlot - 2 * ChunkedTable<uint32_t>::kChunk) throw Error("too many scaled entities at once");
  Originals now{};
  Keep(data, now);
  const uint32_t lengths = LengthsOf(data);
  Cover(entity);
  Record s;
  if (Slot(entity) == kNoSlot) {
    s.original = now;
    if constexpr (std::is_same_v<T, PolylineData>) polylines_[entity] = data;
  } else {
    s = Load(Slot(entity), now, lengths);
  }
  const Point3 base = Minus(WorldToOcs(ArbitraryAxes(NormalOf(data)), base_point), Get(s.original, 0));
  double magnitude = 0;
  for (int i = 0; i < 3; ++i) {
    const double moved = factor * s.shift[i];
    const double pulled = (1 - factor) * base[i];
    s.shift[i] = moved + pulled;
    magnitude = std::max(magnitude, std::abs(moved) + std::abs(pulled));
  }
  s.scale *= factor;
  s.shift_error = std::abs(factor) * s.shift_error + 4 * kEpsilon * magnitude;
  const double shift = std::max({std::abs(s.shift[0]), std::abs(s.shift[1]), std::abs(s.shift[2])});
  const bool back = std::abs(s.scale - 1) <= 8 * kEpsilon && shift <= 8 * s.shift_error;
  if constexpr (std::is_same_v<T, PolylineData>) {
    auto original = polylines_.find(entity);
    if (!back) {
      Apply(s, original->second, data);
      Keep(data, now);
      Store(entity, s, now, lengths);
      return;
    }
    data = std::move(original->second);
    polylines_.erase(original);
  } else {
    if (!back) {
      Apply(s, data);
      Keep(data, now);
      Store(entity, s, now, lengths);
      return;
    }
    Restore(s.original, data);
  }
  Release(entity);
}

EntityScalings::Record EntityScalings::Load(uint32_t at, const Originals& now, uint32_t lengths) const {
  const uint32_t* next = &words_[at];
  const uint32_t header = *next++;
  Record r;
  r.scale = Take(next);
  for (std::size_t i = 0; i < 3; ++i) r.shift[i] = header >> i & 1 ? Take(next) : 0.0;
  r.shift_error = header & 8 ? Take(next) : SingleStepError(r.shift);
  for (std::size_t i = 0; i < r.original.size(); ++i) {
    switch (CodeOf(header, i)) {
      case kAsNow: r.original[i] = now[i]; break;
      case kStored: r.original[i] = Take(next); break;
      case kZero: r.original[i] = 0.0; break;
      case kOne: r.original[i] = 1.0; break;
      default: r.original[i] = Undone(r, now, lengths, i); break;
    }
  }
  return r;
}

void EntityScalings::Store(EntityId entity, const Record& record, const Originals& now, uint32_t lengths) {
  Packed packed;
  const std::size_t size = Pack(record, now, lengths, packed);
  uint32_t at = Slot(entity);
  uint32_t* words = at == kNoSlot ? nullptr : &words_[at];
  if (!words || SizeOf(*words) != size) {
    if (!words) ++in_use_;
    else GiveUp(at);
    uint32_t& free = free_[size];
    if (free == kNoSlot) {
      words = words_.AppendContiguous(size);
      at = static_cast<uint32_t>(words_.size() - size);
    } else {
      at = free;
      words = &words_[at];
      free = *words;
    }
    Slot(entity) = at;
  }
  std::copy_n(packed.begin(), size, words);
}

void EntityScalings::Cover(EntityId entity) {
  if (slot_.empty()) first_slot_ = entity;
  if (entity < first_slot_) {
    ChunkedTable<uint32_t> wider;
    for (EntityId below = entity; below < first_slot_; ++below) wider.push_back(kNoSlot);
    for (std::size_t i = 0; i < slot_.size(); ++i) wider.push_back(slot_[i]);
    slot_.swap(wider);
    first_slot_ = entity;
  }
  while (first_slot_ + slot_.size() <= entity) slot_.push_back(kNoSlot);
}

void EntityScalings::GiveUp(uint32_t at) {
  uint32_t& first = free_[SizeOf(words_[at])];
  words_[at] = first;
  first = at;
}

void EntityScalings::Release(EntityId entity) {
  const uint32_t at = Slot(entity);
  if (at != kNoSlot) {
    GiveUp(at);
    Slot(entity) = kNoSlot;
    --in_use_;
  }
  if (in_use_ > 0) return;
  slot_.Clear();
  first_slot_ = 0;
  words_.Clear();
  free_ = FreeNone();
}

void EntityScalings::Scale(EntityId entity, PolylineData& data, const Point3& base_point, double factor) {
  ScaleRecord(entity, data, base_point, factor);
}
void EntityScalings::Scale(EntityId entity, BlockReferenceData& data, const Point3& base_point, double factor) {
  ScaleRecord(entity, data, base_point, factor);
}
void EntityScalings::Scale(EntityId entity, AttributeData& data, const Point3& base_point, double factor) {
  ScaleRecord(entity, data, base_point, factor);
}
void EntityScalings::Scale(EntityId entity, AttributeDefinitionData& data, const Point3& base_point,
                           double factor) {
  ScaleRecord(entity, data, base_point, factor);
}
void EntityScalings::Scale(EntityId entity, TextData& data, const Point3& base_point, double factor) {
  ScaleRecord(entity, data, base_point, factor);
}
void EntityScalings::Scale(EntityId entity, LineData& data, const Point3& base_point, double factor) {
  ScaleRecord(entity, data, base_point, factor);
}
void EntityScalings::Scale(EntityId entity, CircleData& data, const Point3& base_point, double factor) {
  ScaleRecord(entity, data, base_point, factor);
}
void EntityScalings::Scale(EntityId entity, ArcData& data, const Point3& base_point, double factor) {
  ScaleRecord(entity, data, base_point, factor);
}
void EntityScalings::Scale(EntityId entity, GenericData& data, const Point3& base_point, double factor) {
  ScaleRecord(entity, data, base_point, factor);
}

bool EntityScalings::IsScaled(EntityId entity) const {
  return entity >= first_slot_ && entity - first_slot_ < slot_.size() && Slot(entity) != kNoSlot;
}

}  // namespace zav::embedded
