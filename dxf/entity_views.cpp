/*
 * Turns the tags of one DXF entity or table record into a plain struct. Views in which a code
 * counts once build a FirstTags index in one pass, then pick values by code, with a default for
 * what is missing or does not parse. ReadCommon and ReadLwPolyline walk the tags themselves: one
 * has to stop early, the other meets repeated codes. Text fields are string views and last only as
 * long as the bytes they point to.
 */
#include "dxf/entity_views.h"

#include <cstdint>

#include "dxf/group_codes.h"

namespace zav::dxf {
namespace {

// The first data tag of each group code 0..1071 that a view asks for, found in one pass.
class FirstTags {
 public:
  // Keeps a reference to `group`, which must outlive this object. A repeated code keeps its first
  // tag, and codes from 400 up are dropped.
  explicit FirstTags(const GroupView& group) : tags_(group) {
    group.ForEachDataTag([&](TagIndex tag) {
      int code = tags_.Code(tag);
      if (code < kSlots && !found_[code]) {
        found_[code] = true;
        first_[code] = tag;
      }
      return true;
    });
  }

  std::optional<std::string_view> Text(int code) const {
    if (!Has(code)) return std::nullopt;
    return tags_.Value(first_[code]);
  }
  double Real(int code, double fallback) const {
    return Has(code) ? ParseReal(tags_.Value(first_[code])).value_or(fallback) : fallback;
  }
  std::optional<int32_t> Integer(int code) const {
    if (!Has(code)) return std::nullopt;
    // The 64-bit number is narrowed by the cast, so 4294967295 comes out as -1.
    if (auto number = ParseInteger(tags_.Value(first_[code]))) return static_cast<int32_t>(*number);
    return std::nullopt;
  }
  int32_t Integer(int code, int32_t fallback) const { return Integer(code).value_or(fallback); }
  // The point of x code `code` (10, 11, 210, ...): its y and z codes are 10 and 20 higher.
  Point3d Point(int code, Point3d fallback = {}) const {
    // Each coordinate falls back by itself: `code` 11 reads 11, 21 and 31, and if only 21 is
    // present, x and z come from `fallback`.
    return {Real(code, fallback.x), Real(code + 10, fallback.y), Real(code + 20, fallback.z)};
  }

 private:
  static constexpr int kSlots = 400;  // the codes the views read are all below this
  bool Has(int code) const { return code < kSlots && found_[code]; }

  const GroupView& tags_;
  bool found_[kSlots] = {};
  // Left uninitialised: an entry means something only where found_ is true, so check Has before
  // reading it.
  TagIndex first_[kSlots];
};

}  // namespace

// The shared properties stand before the entity's own subclass (the second subclass marker),
// so the walk stops there instead of reading vertices and the like.
CommonFields ReadCommon(const GroupView& entity) {
  const GroupView& tags = entity;
  CommonFields fields;
  // The layer starts as "0" rather than empty, so a flag has to tell that default from a layer
  // already read.
  bool layer_seen = false;
  int markers = 0;
  auto integer = [&](TagIndex tag) { return static_cast<int32_t>(ParseInteger(tags.Value(tag)).value_or(0)); };
  // Colour and lineweight are 16-bit groups (the reader checks only some codes' ranges): a value
  // beyond reads like one that does not parse.
  auto integer16 = [&](TagIndex tag) {
    // 40000 reads as 0, and so does text that is no number; the optional is then set, unlike after
    // a missing tag.
    const int32_t value = integer(tag);
    return value >= INT16_MIN && value <= INT16_MAX ? value : 0;
  };
  entity.ForEachDataTag([&](TagIndex tag) {
    switch (tags.Code(tag)) {
      // The first marker gives 1 < 2 and the walk goes on; the second gives 2 < 2 and ends it. An
      // entity with fewer markers is walked to its end.
      case 100: return ++markers < 2;
      case 8: if (!layer_seen) fields.layer = tags.Value(tag), layer_seen = true; break;
      case 62: if (!fields.color) fields.color = integer16(tag); break;
      case 370: if (!fields.lineweight) fields.lineweight = integer16(tag); break;
      case 67: fields.paper_space = integer(tag) == 1; break;
      case 330: if (!fields.owner) fields.owner = tags.Value(tag); break;
      default: break;
    }
    return true;
  });
  return fields;
}

// Codes 10, 20 and 42 repeat for each vertex, so tag order matters: a 10 opens a vertex, and a
// later 20 or 42 goes to the newest one. Any that come before the first 10 are ignored, and a
// vertex without a 42 keeps bulge 0.
LwPolylineFields ReadLwPolyline(const GroupView& entity) {
  const GroupView& tags = entity;
  LwPolylineFields fields;
  bool normal_seen[3] = {};
  entity.ForEachDataTag([&](TagIndex tag) {
    auto real = [&] { return ParseReal(tags.Value(tag)).value_or(0); };
    switch (tags.Code(tag)) {
      case 10: fields.vertices.push_back({real(), 0, 0}); break;
      case 20: if (!fields.vertices.empty()) fields.vertices.back().y = real(); break;
      case 42: if (!fields.vertices.empty()) fields.vertices.back().bulge = real(); break;
      case 70: fields.flags = static_cast<int32_t>(ParseInteger(tags.Value(tag)).value_or(0)); break;
      case 38: fields.elevation = real(); break;
      case 210: if (!normal_seen[0]) fields.normal.x = real(), normal_seen[0] = true; break;
      case 220: if (!normal_seen[1]) fields.normal.y = real(), normal_seen[1] = true; break;
      case 230: if (!normal_seen[2]) fields.normal.z = real(), normal_seen[2] = true; break;
      default: break;
    }
    return true;
  });
  return fields;
}

PolylineFields ReadPolyline(const GroupView& entity) {
  FirstTags first(entity);
  // Drawings of releases before R11 give the elevation in 38 rather than in the point's z.
  return {first.Integer(70, 0), first.Real(30, first.Real(38, 0)), first.Point(210, kDefaultNormal)};
}

VertexFields ReadVertex(const GroupView& vertex) {
  FirstTags first(vertex);
  return {first.Point(10), first.Real(42, 0), first.Integer(70, 0)};
}

InsertFields ReadInsert(const GroupView& entity) {
  FirstTags first(entity);
  InsertFields fields;
  fields.name = first.Text(2).value_or("");
  fields.insertion = first.Point(10);
  fields.scale = {first.Real(41, 1), first.Real(42, 1), first.Real(43, 1)};
  fields.rotation = first.Real(50, 0);
  fields.normal = first.Point(210, kDefaultNormal);
  return fields;
}

TextFields ReadText(const GroupView& entity) {
  FirstTags first(entity);
  TextFields fields;
  fields.text = first.Text(1).value_or("");
  fields.tag = first.Text(2).value_or("");
  fields.prompt = first.Text(3).value_or("");
  fields.position = first.Point(10);
  fields.alignment = first.Point(11);
  fields.height = first.Real(40, 1);
  fields.rotation = first.Real(50, 0);
  fields.width_factor = first.Real(41, 1);
  fields.horizontal = first.Integer(72, 0);
  fields.vertical = first.Integer(entity.Is("TEXT") ? 73 : 74, 0);
  fields.normal = first.Point(210, kDefaultNormal);
  return fields;
}

LineFields ReadLine(const GroupView& entity) {
  FirstTags first(entity);
  return {first.Point(10), first.Point(11)};
}

// Without 50 and 51 the angles run from 0 to 360, a full circle. The values match CircleFields by
// position, and swapped doubles would still compile.
CircleFields ReadCircle(const GroupView& entity) {
  FirstTags first(entity);
  return {first.Point(10), first.Real(40, 0), first.Real(50, 0), first.Real(51, 360),
          first.Point(210, kDefaultNormal)};
}

BlockFields ReadBlock(const GroupView& block) {
  FirstTags first(block);
  return {first.Text(2).value_or(""), first.Point(10), first.Integer(70, 0)};
}

UcsFields ReadUcs(const GroupView& record) {
  FirstTags first(record);
  return {first.Text(2).value_or(""), first.Point(10), first.Point(11, {1, 0, 0}),
          first.Point(12, {0, 1, 0})};
}

// Looks up its one value directly instead of indexing the group; without a 2 the name is empty.
std::string_view RecordName(const GroupView& record) { return record.FindValue(2).value_or(""); }

}  // namespace zav::dxf
