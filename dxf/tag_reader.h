// Reading the tags of an ASCII DXF file: every pair of lines is a group code and its value.
// Every tag is checked, but none is kept: what stays is where each group begins, its kind, and
// the handle tags. Reading stops at the end-of-file tag and keeps whatever follows it. Binary
// DXF is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/groups.h"
#include "dxf/source_bytes.h"

namespace zav::dxf {

// How added tags are laid out: the file's line ending and whether its group codes are
// right-aligned in three columns ("  0", " 10", "100").
struct LineStyle {
  std::string_view line_end = "\n";
  bool padded_codes = true;
};

// The handle of a group (see GroupView::HandleTag), in twelve bytes: a drawing has as many as
// it has objects.
struct HandleOfGroup {
  uint32_t handle_low;
  uint32_t handle_high;
  GroupIndex group;
  static HandleOfGroup Of(uint64_t handle, GroupIndex group) {
    return {static_cast<uint32_t>(handle), static_cast<uint32_t>(handle >> 32), group};
  }
  uint64_t Handle() const { return uint64_t{handle_high} << 32 | handle_low; }
};

// A handle tag whose value is not a hexadecimal number: its group and the value's place.
struct MalformedHandle {
  GroupIndex group;
  std::size_t value_offset;
  std::size_t value_size;
};

struct TagsRead {
  std::vector<uint32_t> group_offsets;  // where each group begins, then where the tail begins
  std::vector<GroupKind> group_kinds;
  std::vector<HandleOfGroup> handles;   // in file order; empty handle tags count as none
  std::vector<MalformedHandle> malformed_handles;
  std::size_t tag_count = 0;
  uint32_t head_size = 0;    // a byte-order mark before the first tag
  uint32_t tail_offset = 0;  // what follows the end-of-file tag
  LineStyle style;
};

// Throws DxfError naming `file_name` and the line: a group code that is not a number in 0..1071,
// a value that does not fit its group code, a group code without its value line, binary DXF.
// A file without an end-of-file tag is read up to its end (the structure decides about it).
TagsRead ReadTags(const SourceBytes& source, const std::string& file_name);

}  // namespace zav::dxf
