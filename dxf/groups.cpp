#include "dxf/groups.h"

namespace zav::dxf {

std::vector<Group> GroupTags(const TagList& tags) {
  std::vector<Group> groups;
  const TagIndex size = static_cast<TagIndex>(tags.size());
  TagIndex start = 0;
  for (TagIndex tag = 1; tag < size; ++tag) {
    if (tags.Code(tag) == 0) {
      groups.push_back({start, tag - start});
      start = tag;
    }
  }
  if (size > 0) groups.push_back({start, size - start});
  return groups;
}

std::string_view GroupView::Type() const {
  if (group_.count == 0 || tags_->Code(group_.first) != 0) return {};
  std::string_view type = tags_->Value(group_.first);
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  return type;
}

std::optional<TagIndex> GroupView::Find(int code) const {
  std::optional<TagIndex> found;
  ForEachDataTag([&](TagIndex tag) {
    if (tags_->Code(tag) != code) return true;
    found = tag;
    return false;
  });
  return found;
}

std::optional<std::string_view> GroupView::FindValue(int code) const {
  if (auto tag = Find(code)) return tags_->Value(*tag);
  return std::nullopt;
}

std::optional<TagIndex> GroupView::HandleTag() const {
  const int handle_code = Is("DIMSTYLE") ? 105 : 5;
  for (TagIndex tag = group_.first + 1; tag < group_.end(); ++tag) {
    int code = tags_->Code(tag);
    if (code == handle_code) return tag;
    if (code == 100 || code == 102 || code == 1001) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace zav::dxf
