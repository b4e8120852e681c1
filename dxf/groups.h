// Grouped tags: a drawing's tags cut into groups, each starting at a tag of group code 0 (an
// entity, a table record, a block's head, a section marker). A view over one group finds its
// data tags and its handle without interpreting anything else.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "dxf/tag_list.h"

namespace zav::dxf {

using GroupIndex = uint32_t;

struct Group {
  TagIndex first = 0;
  uint32_t count = 0;
  TagIndex end() const { return first + count; }
};

// The groups of consecutive tags; tags before the first code-0 tag (comments) form a group of
// their own.
std::vector<Group> GroupTags(const TagList& tags);

class GroupView {
 public:
  GroupView(const TagList& tags, Group group) : tags_(&tags), group_(group) {}

  const TagList& Tags() const { return *tags_; }
  Group Range() const { return group_; }
  // The value of the code-0 tag ("LINE", "SECTION"); empty for a group without one.
  std::string_view Type() const;
  bool Is(std::string_view type) const { return Type() == type; }
  std::size_t SourceLine() const { return tags_->SourceLine(group_.first); }

  // Data tags: those outside application-data brackets (102 "{..." to 102 "}"), before the
  // extension data (1001) and before an embedded object (101).
  std::optional<TagIndex> Find(int code) const;
  std::optional<std::string_view> FindValue(int code) const;
  template <class Visit>  // Visit(TagIndex); returns false to stop
  void ForEachDataTag(Visit visit) const;

  // The tag that holds the object's handle: group code 5 (105 for a DIMSTYLE record) before
  // the first subclass marker; none when the group has no handle.
  std::optional<TagIndex> HandleTag() const;

 private:
  const TagList* tags_;
  Group group_;
};

template <class Visit>
void GroupView::ForEachDataTag(Visit visit) const {
  bool in_brackets = false;
  for (TagIndex tag = group_.first + 1; tag < group_.end(); ++tag) {
    int code = tags_->Code(tag);
    if (code == 102) {
      std::string_view value = tags_->Value(tag);
      in_brackets = !value.empty() && value.front() == '{';
      continue;
    }
    if (in_brackets) continue;
    if (code == 1001 || code == 101) return;
    if (!visit(tag)) return;
  }
}

}  // namespace zav::dxf
