/*
 * Compares the names given for a run with those in the drawing and words a message for each one
 * missing. MissingNames takes outline layer, deduction layer, block and tag in turn; NotFound adds
 * suggestions from NearNames. An outline layer that exists is also searched for lightweight
 * polylines through ContentOfLayers, and the tags come from BlockTags. The drawing is only read.
 */
#include "cli/drawing_names.h"

#include <algorithm>
#include <set>

#include "cli/console.h"
#include "cli/near_names.h"
#include "common/text.h"
#include "embedded/selection_filter.h"
#include "embedded/wildcard.h"

namespace zav::cli {
namespace {

using embedded::BlockId;
using embedded::Drawing;
using embedded::EntityId;
using embedded::EntityKind;

std::vector<std::string> LayerNames(const Drawing& drawing) {
  std::vector<std::string> names;
  for (embedded::LayerId layer = 0; layer < drawing.LayerCount(); ++layer) names.push_back(drawing.LayerName(layer));
  return names;
}

std::vector<std::string> UserBlockNames(const Drawing& drawing) {
  std::vector<std::string> names;
  for (BlockId block = 0; block < drawing.BlockCount(); ++block) {
    if (!IsSystemBlock(drawing.BlockName(block))) names.push_back(drawing.BlockName(block));
  }
  return names;
}

bool AnyMatches(const std::string& pattern, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (embedded::WildcardMatch(pattern, name)) return true;
  }
  return false;
}

// Names can come from the drawing and be very long or hold control characters, so they are
// shortened and then escaped.
std::string Quoted(const std::string& name) { return "\"" + Printable(ShortenedForMessage(name)) + "\""; }

// `what` "name" is not in the drawing, with the near names, or all of them when there are few.
std::string NotFound(const std::string& what, const std::string& name, const std::vector<std::string>& names) {
  std::string message = what + " " + Quoted(name) + " is not in the drawing";
  std::vector<std::string> near = NearNames(name, names);
  // With nothing near, up to 8 names are listed in full; with 9 or more the message ends after "is
  // not in the drawing".
  const bool list_all = near.empty() && !names.empty() && names.size() <= 8;
  const std::vector<std::string>& shown = list_all ? names : near;
  if (shown.empty()) return message;
  message += list_all ? "; it has " : "; did you mean ";
  for (std::size_t k = 0; k < shown.size(); ++k) message += (k > 0 ? ", " : "") + Quoted(shown[k]);
  return message + (list_all ? "" : "?");
}

// "1 POLYLINE, 2 LINE": what lies on the layers the pattern names, by DXF type.
std::string ContentOfLayers(const Drawing& drawing, const std::string& pattern, std::size_t& lightweight) {
  // The pattern is matched once per layer here, so the loop over the entities needs only a lookup.
  std::vector<char> named(drawing.LayerCount());
  for (embedded::LayerId layer = 0; layer < named.size(); ++layer) {
    named[layer] = embedded::WildcardMatch(pattern, drawing.LayerName(layer));
  }
  std::vector<std::pair<std::string, std::size_t>> counts;
  lightweight = 0;
  for (EntityId entity : drawing.DrawingOrder()) {
    if (!named[drawing.LayerOf(entity)]) continue;
    // Lightweight polylines go into their own count and stay out of the text, which is there to
    // say what else the layers hold.
    if (drawing.Kind(entity) == EntityKind::kLwPolyline) {
      ++lightweight;
      continue;
    }
    std::string type = embedded::DxfTypeName(drawing, entity);
    // A vector with a linear search keeps the types in the order they first appear, which a sorted
    // map would lose.
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == type; });
    if (it == counts.end()) counts.emplace_back(type, 1);
    else ++it->second;
  }
  std::string text;
  for (const auto& [type, count] : counts) text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + type;
  // Also "nothing" when there are only lightweight polylines, but MissingNames uses the text only
  // when their count is 0.
  return text.empty() ? "nothing" : text;
}

}  // namespace

bool IsSystemBlock(const std::string& name) {
  // The leading "*" covers "*Model_Space" as well as anonymous blocks such as "*U2"; upper case
  // lets "$Model_Space" match too.
  std::string upper = ToUpper(name);
  return upper.starts_with("*") || upper == "$MODEL_SPACE" || upper == "$PAPER_SPACE";
}

std::vector<std::string> BlockTags(const Drawing& drawing, BlockId block) {
  std::vector<std::string> tags;
  std::set<std::string> seen;
  // `seen` holds the upper-case form and `tags` the first spelling: after a definition "Flaeche",
  // an attribute "FLAECHE" adds nothing.
  auto add = [&](const std::string& tag) {
    if (seen.insert(ToUpper(tag)).second) tags.push_back(tag);
  };
  // Definitions come before the references' attributes, so their spelling and order win.
  for (EntityId entity : drawing.BlockEntities(block)) {
    if (drawing.Kind(entity) == EntityKind::kAttributeDefinition) add(drawing.AttributeDefinition(entity).tag);
  }
  for (EntityId entity : drawing.DrawingOrder()) {
    if (drawing.Kind(entity) != EntityKind::kBlockReference) continue;
    const embedded::BlockReferenceData& reference = drawing.BlockReference(entity);
    if (reference.block != block) continue;
    for (EntityId attribute : reference.attributes) add(drawing.Attribute(attribute).tag.str());
  }
  return tags;
}

std::vector<std::size_t> ReferenceCounts(const Drawing& drawing) {
  // One entry per block, so a block without references reads 0; at() throws for a block id outside
  // the table instead of writing past the end.
  std::vector<std::size_t> counts(drawing.BlockCount(), 0);
  for (EntityId entity : drawing.DrawingOrder()) {
    if (drawing.Kind(entity) == EntityKind::kBlockReference) ++counts.at(drawing.BlockReference(entity).block);
  }
  return counts;
}

std::vector<std::string> MissingNames(const Drawing& drawing, const RunParameters& p) {
  std::vector<std::string> missing;
  const std::vector<std::string> layers = LayerNames(drawing);
  if (!AnyMatches(p.PolygonLayer, layers)) {
    missing.push_back(NotFound("outline layer", p.PolygonLayer, layers));
  } else {
    std::size_t lightweight = 0;
    std::string content = ContentOfLayers(drawing, p.PolygonLayer, lightweight);
    if (lightweight == 0) {
      missing.push_back("outline layer " + Quoted(p.PolygonLayer) + " holds no lightweight polyline (LWPOLYLINE), only " +
                        content + "; old-style polylines (3D, meshes, fitted, or any in R13 and later) are not outlines");
    }
  }
  // An empty or blank name means that no deduction layer is wanted, so it gives no message.
  if (!Trim(p.PolygonLayerAbzugsflaechen).empty() && !AnyMatches(p.PolygonLayerAbzugsflaechen, layers)) {
    missing.push_back(NotFound("deduction layer", p.PolygonLayerAbzugsflaechen, layers));
  }
  std::vector<std::string> tags;
  bool block_found = false;
  // The name is a pattern and may match several blocks. Their tags are pooled, so it is enough
  // that one of them carries the tag.
  for (BlockId block = 0; block < drawing.BlockCount(); ++block) {
    if (!embedded::WildcardMatch(p.BlName, drawing.BlockName(block))) continue;
    block_found = true;
    for (std::string& tag : BlockTags(drawing, block)) tags.push_back(std::move(tag));
  }
  if (!block_found) {
    missing.push_back(NotFound("block", p.BlName, UserBlockNames(drawing)));
    // Without a block there are no tags to compare with, and a second message would only follow
    // from the first.
    return missing;
  }
  bool tag_found = false;
  // Unlike the layers and the block, the tag is compared as plain text, letter case aside, not as
  // a wildcard pattern.
  for (const std::string& tag : tags) tag_found = tag_found || ToUpper(tag) == ToUpper(p.AttTagString);
  if (!tag_found) missing.push_back(NotFound("attribute tag", p.AttTagString, tags) + " (block " + Quoted(p.BlName) + ")");
  return missing;
}

}  // namespace zav::cli
