/*
 * Collects old values as a drawing is edited and, in Changes, compares them with the store to
 * report what differs now. The Keep methods have to run before the write they belong to, or the
 * new value would be kept as the built one. Values set back to what they were are not reported.
 */
#include "embedded/change_log.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "common/errors.h"

namespace zav::embedded {

void ChangeLog::KeepText(EntityId attribute, EntityRecord& record, std::string_view text) {
  if (record.copied || record.text_kept) return;
  // Checked before appending, so the 32-bit ends cannot overflow and a throw leaves the log as it
  // was.
  if (text.size() > UINT32_MAX - text_bytes_.size()) throw Error("more than 4 GiB of attribute texts changed");
  text_bytes_ += text;
  texts_.push_back({attribute, static_cast<uint32_t>(text_bytes_.size())});
  record.text_kept = true;
}

void ChangeLog::KeepProperties(EntityId entity, const EntityRecord& record) {
  if (!record.copied) properties_.try_emplace(entity, Properties{record.layer, record.color, record.lineweight});
}

void ChangeLog::UcsByHost(UcsId ucs) {
  if (ucs >= ucs_by_host_.size()) ucs_by_host_.resize(ucs + 1, 0);
  ucs_by_host_[ucs] = 1;
}

DrawingChanges ChangeLog::Changes(const EntityStore& store) const {
  DrawingChanges changes;
  changes.attribute_texts.reserve(texts_.size());
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    const auto& [id, end] = texts_[i];
    // Kept texts "A", "" and "BC" have the ends 1, 1 and 3, so the second spans 1 to 1 and is
    // empty.
    const uint32_t begin = i == 0 ? 0 : texts_[i - 1].end;
    const std::string_view old_text(text_bytes_.data() + begin, end - begin);
    const std::string_view now = store.DataOf<AttributeData>(store.At(id)).text;
    if (now != old_text) changes.attribute_texts.push_back({id, ShortText(old_text), ShortText(now)});
  }
  std::sort(changes.attribute_texts.begin(), changes.attribute_texts.end(),
            [](const auto& a, const auto& b) { return a.attribute < b.attribute; });
  changes.added_entities = added_;
  for (UcsId id = 0; id < ucs_by_host_.size(); ++id) {
    if (!ucs_by_host_[id]) continue;
    (store.Ucs(id).from_file ? changes.ucs_changed : changes.ucs_added).push_back(id);
  }
  for (EntityId id = 0; id < scalings_.SlotCount(); ++id) {
    // Scaled copies are left out here; as copies they belong to the added entities.
    if (scalings_.IsScaled(id) && !store.At(id).copied) changes.geometry_changed.push_back(id);
  }
  for (const auto& [id, before] : properties_) {
    const EntityRecord& r = store.At(id);
    if (r.layer != before.layer || r.color != before.color || r.lineweight != before.lineweight) {
      changes.properties_changed.push_back(id);
    }
  }
  // The hash map has no fixed order; sorting by id makes the result repeatable.
  std::sort(changes.properties_changed.begin(), changes.properties_changed.end());
  return changes;
}

}  // namespace zav::embedded
