/*
 * Recognises group types, cuts checked file bytes into tags, and finds data tags, handles and line
 * numbers among them. SplitCheckedTags copies no text: each value points into the bytes it was
 * given, which must outlive the tags. SourceLine relies on this too, since it counts line feeds
 * from the start of the file up to the value's address.
 */
#include "dxf/groups.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "dxf/tag_lines.h"

namespace zav::dxf {
namespace {

constexpr std::array<std::pair<GroupKind, std::string_view>, 20> kTypes{{
    {GroupKind::kSection, "SECTION"},   {GroupKind::kEndSec, "ENDSEC"},
    {GroupKind::kTable, "TABLE"},       {GroupKind::kEndTab, "ENDTAB"},
    {GroupKind::kBlock, "BLOCK"},       {GroupKind::kEndBlk, "ENDBLK"},
    {GroupKind::kEof, "EOF"},           {GroupKind::kInsert, "INSERT"},
    {GroupKind::kAttrib, "ATTRIB"},     {GroupKind::kPolyline, "POLYLINE"},
    {GroupKind::kVertex, "VERTEX"},     {GroupKind::kSeqEnd, "SEQEND"},
    {GroupKind::kLwPolyline, "LWPOLYLINE"}, {GroupKind::kLine, "LINE"},
    {GroupKind::kCircle, "CIRCLE"},     {GroupKind::kArc, "ARC"},
    {GroupKind::kText, "TEXT"},         {GroupKind::kAttDef, "ATTDEF"},
    {GroupKind::kDimStyle, "DIMSTYLE"}, {GroupKind::kOther, ""},
}};

}  // namespace

GroupKind KindOfType(std::string_view type) {
  while (!type.empty() && tag_lines::IsBlank(type.back())) type.remove_suffix(1);
  // The listed names run from 3 letters (EOF, ARC) to 10 (LWPOLYLINE), so other lengths need no
  // search.
  if (type.size() < 3 || type.size() > 10) return GroupKind::kOther;
  // Compared as whole words: a type's length and first letter sort out all but a couple.
  const std::size_t size = type.size();
  const char first = type.front();
  // The kOther entry has an empty name: its size never equals one of 3 to 10, so its front() is
  // not touched.
  for (const auto& [kind, name] : kTypes)
    if (name.size() == size && name.front() == first &&
        std::memcmp(name.data(), type.data(), size) == 0)
      return kind;
  return GroupKind::kOther;
}

std::string_view TypeOfKind(GroupKind kind) {
  for (const auto& [known, name] : kTypes)
    if (known == kind) return name;
  return {};
}

std::string_view GroupView::Type() const {
  if (tags_.empty() || tags_.front().code != 0) return {};
  std::string_view type = tags_.front().value;
  while (!type.empty() && tag_lines::IsBlank(type.back())) type.remove_suffix(1);
  return type;
}

std::size_t GroupView::SourceLine(TagIndex tag) const {
  if (!file_begin_ || tag >= tags_.size()) return 0;
  // The code line ends right before the value: the lines before the value are those up to and
  // including the code line.
  const char* value = tags_[tag].value.data();
  return static_cast<std::size_t>(std::count(file_begin_, value, '\n'));
}

std::optional<TagIndex> GroupView::Find(int code) const {
  std::optional<TagIndex> found;
  ForEachDataTag([&](TagIndex tag) {
    if (tags_[tag].code != code) return true;
    found = tag;
    return false;
  });
  return found;
}

std::optional<std::string_view> GroupView::FindValue(int code) const {
  if (auto tag = Find(code)) return tags_[*tag].value;
  return std::nullopt;
}

std::optional<TagIndex> GroupView::HandleTag() const {
  const int handle_code = Is("DIMSTYLE") ? 105 : 5;
  const auto count = static_cast<TagIndex>(tags_.size());
  // Looks at the raw tags and gives up at the first 100, 102 or 1001, so a handle code inside a
  // bracket or behind a marker is not taken for the handle.
  for (TagIndex tag = 1; tag < count; ++tag) {
    const int code = tags_[tag].code;
    if (code == handle_code) return tag;
    if (code == 100 || code == 102 || code == 1001) return std::nullopt;
  }
  return std::nullopt;
}

void SplitCheckedTags(std::string_view bytes, std::vector<Tag>& tags) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    int code = 0;
    // A code line that the quick scan does not take goes through ParseCode, without its carriage
    // return if it has one. Either way code_end is the line feed, so the value starts one behind
    // it.
    const char* code_end = tag_lines::ScanPlainCodeLine(p, end, code);
    if (!code_end) {
      code_end = tag_lines::FindLineFeed(p, end);
      if (!code_end) return;  // not a tag: checked bytes never end so
      tag_lines::ParseCode(p, code_end > p && code_end[-1] == '\r' ? code_end - 1 : code_end, code);
    }
    const char* value = code_end + 1;
    const char* line_end = tag_lines::FindLineFeed(value, end);
    // A last value without a line feed runs to the end of the bytes.
    const char* value_end = line_end ? line_end : end;
    if (line_end && value_end > value && value_end[-1] == '\r') --value_end;
    tags.push_back({{value, static_cast<std::size_t>(value_end - value)}, static_cast<int16_t>(code)});
    p = line_end ? line_end + 1 : end;
  }
}

}  // namespace zav::dxf
