// A lossless DXF document: the file's tags in order (the source of truth), cut into groups and
// indexed as sections, tables, blocks and entities. Written back unchanged it gives the bytes
// read; edits change tag values, put new groups in and give out new handles, and only those
// bytes differ in the output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/group_draft.h"
#include "dxf/groups.h"
#include "dxf/structure.h"
#include "dxf/tag_list.h"
#include "dxf/text_encoding.h"

namespace zav::dxf {

class Document {
 public:
  // Throws DxfError for a file that cannot be read or is not a sound ASCII DXF drawing
  // (see tag_reader.h and structure.h; duplicate and malformed handles too).
  static Document Read(const std::filesystem::path& path);
  static Document Parse(std::string_view bytes, std::string file_name);

  const std::string& FileName() const { return file_name_; }
  const TagList& Tags() const { return tags_; }
  const std::vector<Group>& Groups() const { return groups_; }
  const DrawingStructure& Structure() const { return structure_; }
  GroupView View(GroupIndex group) const { return GroupView(tags_, groups_[group]); }

  // $ACADVER ("AC1009"; empty without one) and its number (1009; 0 without one).
  std::string_view Version() const { return version_; }
  int Release() const { return release_; }
  const TextEncoding& Encoding() const { return encoding_; }
  std::string Text(TagIndex tag) const { return encoding_.Decode(tags_.Value(tag)); }

  // The first tag of group code `code` among the values of a header variable ("$HANDSEED").
  std::optional<TagIndex> HeaderValue(std::string_view variable, int code) const;

  // The object's handle; none for a group without one (R12 files may have none).
  std::optional<uint64_t> HandleOf(GroupIndex group) const;
  std::optional<GroupIndex> FindByHandle(uint64_t handle) const;
  bool HasHandles() const { return !handles_.empty(); }
  // The handle a new object gets: $HANDSEED, or one past the highest handle in use when that
  // is more.
  uint64_t NextHandle() const { return next_handle_; }
  // Moves NextHandle(), and $HANDSEED with it, to `next` when that is more (handles given out
  // elsewhere, by the drawing editor).
  void AdvanceHandleSeed(uint64_t next);

  // Editing. A value is given in the file's bytes (SetValue) or as UTF-8 text (SetText).
  void SetValue(TagIndex tag, std::string_view bytes);
  void SetText(TagIndex tag, std::string_view text) { SetValue(tag, encoding_.Encode(text)); }
  // New groups written right before group `position` (after earlier ones put there). The
  // structure keeps describing the groups read; what was put in shows only in the output.
  void InsertBefore(GroupIndex position, const std::vector<GroupDraft>& groups);
  // The group written instead of group `group`.
  void ReplaceGroup(GroupIndex group, const GroupDraft& draft);
  // Back to the drawing as read.
  void RevertEdits();

  // Writing: the output as consecutive pieces of bytes.
  void Write(const std::function<void(std::string_view)>& sink) const;
  std::string Bytes() const;
  // Writes the output to `path` through a temporary file beside it; throws DxfError and leaves
  // no file behind when that fails.
  void Save(const std::filesystem::path& path) const;

 private:
  Document(TagList tags, std::string file_name);
  void ReadHeader();
  void IndexHandles();
  Group Append(const GroupDraft& draft);

  std::string file_name_;
  TagList tags_;
  std::vector<Group> groups_;
  DrawingStructure structure_;
  std::string version_;
  int release_ = 0;
  TextEncoding encoding_ = TextEncoding::Utf8();
  std::vector<std::pair<uint64_t, GroupIndex>> handles_;  // sorted by handle
  uint64_t next_handle_ = 1;
  uint64_t next_handle_as_read_ = 1;
  std::optional<TagIndex> handle_seed_;
  std::map<GroupIndex, std::vector<Group>> inserted_before_;
  std::map<GroupIndex, Group> replaced_;
};

}  // namespace zav::dxf
