// The ordered store of a drawing's tags (group code and value text). Tags read from a file keep
// their exact bytes (code line with its padding, value, line endings) and are written back as
// those bytes; changed and added tags are formatted in the file's own style.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/large_array.h"

namespace zav::dxf {

using TagIndex = uint32_t;

// How added tags are laid out: the file's line ending and whether its group codes are
// right-aligned in three columns ("  0", " 10", "100").
struct LineStyle {
  std::string_view line_end = "\n";
  bool padded_codes = true;
};

class TagList {
 public:
  // Takes the file's bytes; the reader then records the tags found in them.
  explicit TagList(LargeArray<char> source = {});
  explicit TagList(std::string_view source);

  std::size_t size() const { return tags_.size(); }
  int Code(TagIndex tag) const { return tags_[tag].code; }
  std::string_view Value(TagIndex tag) const;
  // The bytes written for the tag: code line, value and their line endings.
  std::string_view Raw(TagIndex tag) const;
  // 1-based line of the tag's code line in the file; 0 for a tag that was not read.
  std::size_t SourceLine(TagIndex tag) const;

  // Bytes before the first tag (a byte-order mark) and after the end-of-file tag.
  std::string_view Head() const;
  std::string_view Tail() const;
  const LineStyle& Style() const { return style_; }

  // Reading: a tag at `offset` of the source whose value starts `value_offset` bytes after its
  // code line and is followed by a line ending of `line_end_size` bytes.
  void AddSourceTag(uint32_t offset, uint8_t value_offset, uint32_t value_size,
                    uint8_t line_end_size, int16_t code) {
    tags_.push_back({offset, value_size, code, value_offset, line_end_size});
    source_tags_ = tags_.size();
  }
  void Reserve(std::size_t tags) { tags_.reserve(tags); }
  void SetHeadSize(uint32_t size) { head_size_ = size; }
  void SetTailOffset(uint32_t offset) { tail_offset_ = offset; }
  void SetStyle(const LineStyle& style) { style_ = style; }
  std::string_view Source() const { return {source_.data(), source_.size()}; }

  // Editing. A replaced value keeps the tag's code line and line ending.
  void ReplaceValue(TagIndex tag, std::string_view value);
  TagIndex Append(int16_t code, std::string_view value);
  // Back to the tags as read: changed values return, added tags go.
  void RevertEdits();

 private:
  struct Tag {
    uint32_t offset;        // start of the code line in its buffer
    uint32_t value_size;
    int16_t code;
    uint8_t value_offset;   // code line and its line ending
    uint8_t bits;           // line-ending size after the value, kInEdits
  };
  static constexpr uint8_t kLineEndMask = 0x03;
  static constexpr uint8_t kInEdits = 0x04;
  static constexpr uint8_t kReplaced = 0x08;  // a tag read from the file whose value was changed

  const char* Buffer(const Tag& tag) const;
  TagIndex AppendFormatted(int16_t code, std::string_view code_line, std::string_view value,
                           std::string_view line_end);

  LargeArray<char> source_;
  std::string edits_;  // bytes of changed and added tags
  LargeArray<Tag> tags_;
  std::vector<std::pair<TagIndex, Tag>> originals_;  // of the replaced tags read from the file
  std::size_t source_tags_ = 0;
  uint32_t head_size_ = 0;
  uint32_t tail_offset_ = 0;
  LineStyle style_;
};

}  // namespace zav::dxf
