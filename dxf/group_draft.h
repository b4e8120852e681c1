// A group being made or changed before it goes into a document: its tags as owned values in
// the file's bytes. Made empty for a new record or as a copy of a group read from the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/groups.h"

namespace zav::dxf {

struct DraftTag {
  int16_t code = 0;
  std::string value;
  bool operator==(const DraftTag&) const = default;
};

class GroupDraft {
 public:
  explicit GroupDraft(std::string_view type) { Add(0, type); }
  static GroupDraft CopyOf(const GroupView& group);

  const std::vector<DraftTag>& Tags() const { return tags_; }
  std::string_view Type() const { return tags_.front().value; }
  void Add(int16_t code, std::string_view value) { tags_.push_back({code, std::string(value)}); }
  void Insert(std::size_t position, int16_t code, std::string_view value);
  void SetValueAt(std::size_t position, std::string_view value) { tags_[position].value = value; }

  // The first data tag of the code (outside application data, before extension data); none
  // when there is none.
  std::optional<std::size_t> Find(int16_t code) const;
  // The data tag of the code that comes `n` such tags after the first (0: the first).
  std::optional<std::size_t> FindNth(int16_t code, std::size_t n) const;
  // Gives the first data tag of the code the value; when there is none, puts one in right after
  // the first data tag of `anchor` (or at the end of the data tags without an anchor). False
  // when neither the code nor the anchor is there.
  bool Set(int16_t code, std::string_view value, std::optional<int16_t> anchor = std::nullopt);
  // As Set, for the properties every entity shares (layer 8, linetype 6, colour 62, true colour
  // 420, lineweight 370, ...): a missing one goes where the format orders it, after the layer.
  void SetEntityProperty(int16_t code, std::string_view value);
  void RemoveAll(int16_t code);  // data tags only
  // Removes the application-data brackets of one application ("ACAD_REACTORS").
  void RemoveApplicationData(std::string_view application);

 private:
  std::vector<std::size_t> DataTagPositions() const;

  std::vector<DraftTag> tags_;
};

}  // namespace zav::dxf
