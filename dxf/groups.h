// Grouped tags: a drawing's tags cut into groups, each starting at a tag of group code 0 (an
// entity, a table record, a block's head, a section marker). A group is known by where its bytes
// begin and by its kind; its tags are split from the bytes only when a view of it is asked for.
// A view finds the group's data tags and its handle without interpreting anything else.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zav::dxf {

using GroupIndex = uint32_t;
using TagIndex = uint32_t;  // a tag's place in its group: 0 is the code-0 tag

// The group types that reading and building tell apart without looking at a group's tags.
enum class GroupKind : uint8_t {
  kNoType,  // tags before the first code-0 tag (comments)
  kOther,   // any type not listed here
  kSection, kEndSec, kTable, kEndTab, kBlock, kEndBlk, kEof,
  kInsert, kAttrib, kPolyline, kVertex, kSeqEnd, kLwPolyline, kLine, kCircle, kArc, kText,
  kAttDef, kDimStyle,
};
// The kind of a type ("LINE"); trailing blanks are no part of a type.
GroupKind KindOfType(std::string_view type);
// The type of a kind; empty for kNoType and kOther.
std::string_view TypeOfKind(GroupKind kind);

// One tag: its group code and its value, as the file's bytes.
struct Tag {
  std::string_view value;
  int16_t code = 0;
};

class GroupView {
 public:
  GroupView() = default;

  std::size_t size() const { return tags_.size(); }
  int Code(TagIndex tag) const { return tags_[tag].code; }
  std::string_view Value(TagIndex tag) const { return tags_[tag].value; }

  // The value of the code-0 tag ("LINE", "SECTION"); empty for a group without one.
  std::string_view Type() const;
  bool Is(std::string_view type) const { return Type() == type; }
  // 1-based line of a tag's group code in the file (the group's first tag by default). It is
  // counted from the beginning of the file: meant for messages.
  std::size_t SourceLine(TagIndex tag = 0) const;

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
  friend class Document;

  std::vector<Tag> tags_;
  const char* file_begin_ = nullptr;  // where the file's bytes begin, for counting lines
};

// Splits bytes made of whole tags that were read and checked before (see tag_reader.h) into
// their tags, appended to `tags`.
void SplitCheckedTags(std::string_view bytes, std::vector<Tag>& tags);

template <class Visit>
void GroupView::ForEachDataTag(Visit visit) const {
  bool in_brackets = false;
  const auto count = static_cast<TagIndex>(tags_.size());
  for (TagIndex tag = 1; tag < count; ++tag) {
    const int code = tags_[tag].code;
    if (code == 102) {
      std::string_view value = tags_[tag].value;
      in_brackets = !value.empty() && value.front() == '{';
      continue;
    }
    if (in_brackets) continue;
    if (code == 1001 || code == 101) return;
    if (!visit(tag)) return;
  }
}

}  // namespace zav::dxf
