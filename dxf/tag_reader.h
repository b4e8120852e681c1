// Reading the tags of an ASCII DXF file: every pair of lines is a group code and its value.
// The tags are recorded as spans of the file's bytes (nothing is copied); reading stops at the
// end-of-file tag and keeps whatever follows it. Binary DXF is refused.
#pragma once

#include <string>

#include "dxf/tag_list.h"

namespace zav::dxf {

// `untokenised` holds the file's bytes and no tags yet. Throws DxfError naming `file_name` and the line: a group code that is not a number in 0..1071,
// a value that does not fit its group code, a group code without its value line, binary DXF.
// A file without an end-of-file tag is read up to its end (the structure decides about it).
TagList ReadTags(TagList untokenised, const std::string& file_name);

}  // namespace zav::dxf
