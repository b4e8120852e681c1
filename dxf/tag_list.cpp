/*
 * Keeps each tag as a small record of offsets into one of two buffers: the bytes handed to the
 * constructor, or a string that edits only append to. Offsets stay valid when that string grows
 * and moves. Both a changed value and an added tag are written by AppendFormatted; a change then
 * puts the new record at the old index, so tag indices hold until RevertEdits drops the added
 * ones.
 */
#include "dxf/tag_list.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace zav::dxf {

TagList::TagList(LargeArray<char> source) : source_(std::move(source)) {
  // Until SetTailOffset is called the tail is empty.
  tail_offset_ = static_cast<uint32_t>(source_.size());
}

TagList::TagList(std::string_view source) {
  source_.resize(source.size());
  if (!source.empty()) std::memcpy(source_.data(), source.data(), source.size());
  tail_offset_ = static_cast<uint32_t>(source_.size());
}

const char* TagList::Buffer(const Tag& tag) const {
  return (tag.bits & kInEdits) ? edits_.data() : source_.data();
}

std::string_view TagList::Value(TagIndex index) const {
  const Tag& tag = tags_[index];
  return {Buffer(tag) + tag.offset + tag.value_offset, tag.value_size};
}

std::string_view TagList::Raw(TagIndex index) const {
  const Tag& tag = tags_[index];
  // The mask is needed because the same byte also carries the kInEdits and kReplaced flags.
  return {Buffer(tag) + tag.offset,
          std::size_t{tag.value_offset} + tag.value_size + (tag.bits & kLineEndMask)};
}

std::size_t TagList::SourceLine(TagIndex index) const {
  return index < source_tags_ ? 2 * std::size_t{index} + 1 : 0;
}

std::string_view TagList::Head() const { return Source().substr(0, head_size_); }

std::string_view TagList::Tail() const { return Source().substr(tail_offset_); }

void TagList::ReplaceValue(TagIndex index, std::string_view value) {
  const Tag old = tags_[index];
  std::string_view raw = Raw(index);
  // Copied because raw may point into edits_, which AppendFormatted grows.
  std::string code_line(raw.substr(0, old.value_offset));
  std::string line_end(raw.substr(old.value_offset + old.value_size));
  // A tag that was last in the file may lack a line ending; a changed one keeps lacking it.
  TagIndex added = AppendFormatted(old.code, code_line, value, line_end);
  tags_[index] = tags_[added];
  tags_.pop_back();
  // Only the first change saves the record, so a second one cannot overwrite what RevertEdits
  // restores.
  if (index < source_tags_ && !(old.bits & kReplaced)) originals_.emplace_back(index, old);
  // The new record comes without the flag, so it is set after each change.
  if (index < source_tags_) tags_[index].bits |= kReplaced;
}

void TagList::RevertEdits() {
  for (const auto& [index, original] : originals_) tags_[index] = original;
  originals_.clear();
  tags_.resize(source_tags_);
  edits_.clear();
}

TagIndex TagList::Append(int16_t code, std::string_view value) {
  std::string number = std::to_string(code);
  std::string code_line;
  if (style_.padded_codes && number.size() < 3) code_line.assign(3 - number.size(), ' ');
  code_line += number;
  code_line += style_.line_end;
  return AppendFormatted(code, code_line, value, style_.line_end);
}

TagIndex TagList::AppendFormatted(int16_t code, std::string_view code_line, std::string_view value,
                                  std::string_view line_end) {
  // Checked before anything is written, so a throw leaves the tags as they were.
  if (edits_.size() + code_line.size() + value.size() + line_end.size() >
          std::numeric_limits<uint32_t>::max() ||
      code_line.size() > std::numeric_limits<uint8_t>::max() ||
      tags_.size() >= std::numeric_limits<TagIndex>::max())
    throw std::length_error("DXF tag store is full");
  Tag tag{static_cast<uint32_t>(edits_.size()), static_cast<uint32_t>(value.size()), code,
          static_cast<uint8_t>(code_line.size()),
          static_cast<uint8_t>(line_end.size() | kInEdits)};
  edits_ += code_line;
  edits_ += value;
  edits_ += line_end;
  tags_.push_back(tag);
  return static_cast<TagIndex>(tags_.size() - 1);
}

}  // namespace zav::dxf
