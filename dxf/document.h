// A lossless DXF document: the file's bytes (the source of truth), cut into groups and indexed as
// sections, tables, blocks and entities. Only where each group begins is kept; a group's tags
// are split from the bytes when it is viewed. Written back unchanged it gives the bytes read;
// edits change tag values, put new groups in and give out new handles, and only those bytes
// differ in the output.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/short_text.h"
#include "dxf/group_draft.h"
#include "dxf/groups.h"
#include "dxf/source_bytes.h"
#include "dxf/structure.h"
#include "dxf/tag_reader.h"
#include "dxf/text_encoding.h"

namespace zav::dxf {

class Document {
 public:
  // Throws DxfError for a file that cannot be read or is not a sound ASCII DXF drawing
  // (see tag_reader.h and structure.h; duplicate and malformed handles too). The file stays
  // open: its bytes are read from it again when they are viewed or written.
  static Document Read(const std::filesystem::path& path);
  static Document Parse(std::string_view bytes, std::string file_name);

  const std::string& FileName() const { return file_name_; }
  std::size_t SourceSize() const { return source_.size(); }
  const DrawingStructure& Structure() const { return structure_; }

  // The groups as read; what edits put in shows only in the output.
  GroupIndex GroupCount() const { return static_cast<GroupIndex>(read_.group_kinds.size()); }
  GroupKind KindOf(GroupIndex group) const { return read_.group_kinds[group]; }
  // As GroupView::Type, without splitting the group into tags.
  std::string_view TypeOf(GroupIndex group) const;
  GroupView View(GroupIndex group) const;
  // The same into `view`, whose memory is used again.
  void View(GroupIndex group, GroupView& view) const;
  // Lets go of the file's pages held in memory once a pass over the drawing is done (they are
  // read from the file again when needed).
  void LetGoOfSource() const { source_.LetGo(); }

  // $ACADVER ("AC1009"; empty without one) and its number (1009; 0 without one).
  std::string_view Version() const { return version_; }
  int Release() const { return release_; }
  const TextEncoding& Encoding() const { return encoding_; }

  // The first value of group code `code` among the values of a header variable ("$HANDSEED").
  std::optional<std::string_view> HeaderValue(std::string_view variable, int code) const;

  // The object's handle; none for a group without one (R12 files may have none).
  std::optional<uint64_t> HandleOf(GroupIndex group) const;
  std::optional<GroupIndex> FindByHandle(uint64_t handle) const;
  bool HasHandles() const { return !read_.handles.empty(); }
  // The handle a new object gets: $HANDSEED, or one past the highest handle in use when that
  // is more.
  uint64_t NextHandle() const { return next_handle_; }
  // Moves NextHandle(), and $HANDSEED with it, to `next` when that is more (handles given out
  // elsewhere, by the drawing editor).
  void AdvanceHandleSeed(uint64_t next);

  // Editing. The value of tag `tag` of a view of this document, given in the file's bytes
  // (SetValue) or as UTF-8 text (SetText); the tag keeps its code line and line ending.
  void SetValue(const GroupView& group, TagIndex tag, std::string_view bytes);
  void SetText(const GroupView& group, TagIndex tag, std::string_view text) {
    SetValue(group, tag, encoding_.Encode(text));
  }
  // New groups written right before group `position` (after earlier ones put there).
  void InsertBefore(GroupIndex position, const std::vector<GroupDraft>& groups);
  // The group written instead of group `group`.
  void ReplaceGroup(GroupIndex group, const GroupDraft& draft);
  // Back to the drawing as read.
  void RevertEdits();

  // Writing: the output as consecutive pieces of bytes. Throws DxfError when the file read was
  // changed on disk since (its bytes are no longer the drawing read).
  void Write(const std::function<void(std::string_view)>& sink) const;
  std::string Bytes() const;
  // Writes the output to `path` through a temporary file beside it; throws DxfError and leaves
  // no file behind when that fails.
  void Save(const std::filesystem::path& path) const;

 private:
  // A changed value: the bytes written instead of `size` bytes of the file at `offset`.
  struct Patch {
    std::size_t offset;
    std::size_t size;
    ShortText bytes;  // mostly a label's new text
  };

  Document(SourceBytes source, std::string file_name);
  std::string_view GroupBytes(GroupIndex group) const;
  void ReadHeader();
  void IndexHandles();
  void AddPatch(std::string_view value, std::string_view bytes);
  std::string Formatted(const GroupDraft& draft) const;
  void WriteSource(std::size_t begin, std::size_t end, const std::function<void(std::string_view)>& sink) const;

  std::string file_name_;
  SourceBytes source_;
  TagsRead read_;  // its handles sorted by handle, once indexed
  DrawingStructure structure_;
  std::string version_;
  int release_ = 0;
  TextEncoding encoding_ = TextEncoding::Utf8();
  uint64_t next_handle_ = 1;
  uint64_t next_handle_as_read_ = 1;
  std::optional<std::string_view> handle_seed_;
  // In the order made. One per label written, by blocks: a doubling vector would hold its old and
  // new storage at once while a large map's output is made, at the peak of its memory.
  std::deque<Patch> patches_;
  std::map<GroupIndex, std::string> inserted_before_;  // formatted groups
  std::map<GroupIndex, std::string> replaced_;
};

}  // namespace zav::dxf
