/*
 * Edits one group's tags as an owned vector whose tag 0 is the type. Lookups and changes by group
 * code go through DataTagPositions, which walks the tags afresh on each call and yields the
 * indexes that count as data, so application brackets and extension data stay out of their reach.
 * Insertions and removals shift the tags behind them, so a position found earlier must be looked
 * up again afterwards.
 */
#include "dxf/group_draft.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zav::dxf {
namespace {

// The order of the shared entity properties after the layer.
constexpr std::array<int16_t, 12> kEntityPropertyOrder = {8,   6,   347, 62,  420, 430,
                                                          440, 390, 284, 370, 48,  60};

std::optional<std::size_t> PropertyRank(int16_t code) {
  auto found = std::find(kEntityPropertyOrder.begin(), kEntityPropertyOrder.end(), code);
  if (found == kEntityPropertyOrder.end()) return std::nullopt;
  return static_cast<std::size_t>(found - kEntityPropertyOrder.begin());
}

}  // namespace

GroupDraft GroupDraft::CopyOf(const GroupView& group) {
  GroupDraft draft(group.Type());
  // The constructor has already added a code-0 tag; it goes, so that the group's own tag 0 is not
  // doubled.
  draft.tags_.clear();
  draft.tags_.reserve(group.size());
  for (TagIndex tag = 0; tag < group.size(); ++tag)
    draft.Add(static_cast<int16_t>(group.Code(tag)), group.Value(tag));
  return draft;
}

void GroupDraft::Insert(std::size_t position, int16_t code, std::string_view value) {
  tags_.insert(tags_.begin() + static_cast<std::ptrdiff_t>(position), {code, std::string(value)});
}

std::vector<std::size_t> GroupDraft::DataTagPositions() const {
  std::vector<std::size_t> positions;
  bool in_brackets = false;
  for (std::size_t i = 1; i < tags_.size(); ++i) {
    const DraftTag& tag = tags_[i];
    if (tag.code == 102) {
      // A 102 value that starts with '{' opens a bracket, another one closes it; no nesting depth
      // is kept.
      in_brackets = !tag.value.empty() && tag.value.front() == '{';
      continue;
    }
    if (in_brackets) continue;
    if (tag.code == 1001 || tag.code == 101) break;
    positions.push_back(i);
  }
  return positions;
}

std::optional<std::size_t> GroupDraft::Find(int16_t code) const { return FindNth(code, 0); }

std::optional<std::size_t> GroupDraft::FindNth(int16_t code, std::size_t n) const {
  // n counts down on matching tags only: with n = 1 the first match lowers it to 0 and the second
  // is returned.
  for (std::size_t i : DataTagPositions())
    if (tags_[i].code == code && n-- == 0) return i;
  return std::nullopt;
}

bool GroupDraft::Set(int16_t code, std::string_view value, std::optional<int16_t> anchor) {
  if (auto found = Find(code)) {
    tags_[*found].value = value;
    return true;
  }
  std::vector<std::size_t> data = DataTagPositions();
  std::size_t position = data.empty() ? tags_.size() : data.back() + 1;
  if (anchor) {
    auto anchor_at = Find(*anchor);
    if (!anchor_at) return false;
    position = *anchor_at + 1;
  }
  tags_.insert(tags_.begin() + static_cast<std::ptrdiff_t>(position), {code, std::string(value)});
  return true;
}

void GroupDraft::SetEntityProperty(int16_t code, std::string_view value) {
  if (auto found = Find(code)) {
    tags_[*found].value = value;
    return;
  }
  // A code outside the table ranks 12, behind the listed ones, so it passes every listed property
  // that directly follows the layer.
  const std::size_t rank = PropertyRank(code).value_or(kEntityPropertyOrder.size());
  std::vector<std::size_t> data = DataTagPositions();
  auto layer = std::find_if(data.begin(), data.end(), [&](std::size_t i) { return tags_[i].code == 8; });
  std::size_t position;
  if (layer == data.end()) {
    // No layer tag: after the handle, or right after the type.
    auto handle = Find(5);
    position = handle ? *handle + 1 : 1;
  } else {
    auto next = layer + 1;
    // The walk stays within tags that lie directly behind one another, so the new tag cannot land
    // behind a bracket. With 8, 6, 100 and a new 62, 6 (rank 1, below 3) is passed, 100 has no
    // rank and stops the walk, and 62 goes in right after 6.
    while (next != data.end() && *next == *(next - 1) + 1) {
      auto next_rank = PropertyRank(tags_[*next].code);
      if (!next_rank || *next_rank >= rank) break;
      ++next;
    }
    position = *(next - 1) + 1;
  }
  tags_.insert(tags_.begin() + static_cast<std::ptrdiff_t>(position), {code, std::string(value)});
}

void GroupDraft::RemoveAll(int16_t code) {
  std::vector<std::size_t> data = DataTagPositions();
  // From the back, so that an erased tag does not shift the positions still to come.
  for (auto i = data.rbegin(); i != data.rend(); ++i)
    if (tags_[*i].code == code) tags_.erase(tags_.begin() + static_cast<std::ptrdiff_t>(*i));
}

void GroupDraft::RemoveApplicationData(std::string_view application) {
  const std::string opening = "{" + std::string(application);
  std::vector<DraftTag> kept;
  bool removing = false;
  for (DraftTag& tag : tags_) {
    if (tag.code == 102 && tag.value == opening) removing = true;
    bool closing = removing && tag.code == 102 && tag.value == "}";
    if (!removing) kept.push_back(std::move(tag));
    if (closing) removing = false;
  }
  tags_ = std::move(kept);
}

}  // namespace zav::dxf
