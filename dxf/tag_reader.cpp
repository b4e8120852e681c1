#include "dxf/tag_reader.h"

#include <cstring>
#include <limits>

#include "dxf/dxf_error.h"
#include "dxf/group_codes.h"
#include "dxf/tag_lines.h"

namespace zav::dxf {
namespace {

using tag_lines::IsBlank;

constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kShownValueLength = 40;
constexpr std::size_t kProgressStep = std::size_t{1} << 20;

std::string Shown(std::string_view text) {
  std::string shown(text.substr(0, kShownValueLength));
  if (text.size() > kShownValueLength) shown += "...";
  return "\"" + shown + "\"";
}

const char* KindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::kReal: return "a real number";
    case ValueKind::kInt16: return "a 16-bit integer";
    case ValueKind::kInt32: return "a 32-bit integer";
    case ValueKind::kInt64: return "a 64-bit integer";
    case ValueKind::kBool: return "an integer flag";
    case ValueKind::kText: break;
  }
  return "a text";
}

bool IsEndOfFile(std::string_view value) {
  while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
  return value == "EOF";
}

class Reader {
 public:
  Reader(const SourceBytes& source, const std::string& file_name)
      : source_(source), file_name_(file_name) {}

  TagsRead Read() {
    std::string_view bytes = source_.Bytes();
    if (bytes.substr(0, kBinarySentinel.size()) == kBinarySentinel)
      Fail(0, "binary DXF is not supported; save the drawing as ASCII DXF");
    if (bytes.size() >= std::numeric_limits<uint32_t>::max())
      Fail(0, "DXF files of 4 GB or more are not supported");
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    const char* p = begin;
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      p += kByteOrderMark.size();
      result_.head_size = static_cast<uint32_t>(kByteOrderMark.size());
    }
    if (p == end) Fail(1, "expected a group code, found an empty file");
    bool padding_known = false;
    std::size_t next_progress = kProgressStep;
    while (p < end) {
      int code = 0;
      const char* value = nullptr;
      const char* value_line_end = FastTag(p, end, code, value);
      if (!value_line_end) value_line_end = CarefulTag(p, end, code, value);
      const char* value_end = value_line_end ? value_line_end : end;
      if (value_line_end && value_end > value && value_end[-1] == '\r') --value_end;
      const char* next = value_line_end ? value_line_end + 1 : end;
      const std::string_view value_text(value, static_cast<std::size_t>(value_end - value));
      if (result_.tag_count == 0)
        result_.style.line_end = value - p >= 2 && value[-2] == '\r' ? "\r\n" : "\n";
      if (!padding_known && code < 10) {
        result_.style.padded_codes = IsBlank(*p);
        padding_known = true;
      }
      const auto offset = static_cast<std::size_t>(p - begin);
      if (code == 0 || result_.tag_count == 0) StartGroup(offset, code, value_text);
      else if (seeking_handle_) SeekHandle(code, value_text, static_cast<std::size_t>(value - begin));
      ++result_.tag_count;
      if (offset >= next_progress) {
        source_.ReadingAt(offset);
        next_progress = offset + kProgressStep;
      }
      p = next;
      if (code == 0 && IsEndOfFile(value_text)) break;
    }
    result_.tail_offset = static_cast<uint32_t>(p - begin);
    result_.group_offsets.push_back(result_.tail_offset);
    return std::move(result_);
  }

 private:
  // A tag in the common form: a plain code line and a value line that plainly fits the code.
  // Returns the value's line feed and sets the code and where the value begins; nullptr for
  // anything else.
  static const char* FastTag(const char* p, const char* end, int& code, const char*& value) {
    const char* code_end = tag_lines::ScanPlainCodeLine(p, end, code);
    if (!code_end || code > kHighestGroupCode || code_end + 1 - p > std::numeric_limits<uint8_t>::max())
      return nullptr;
    value = code_end + 1;
    const ValueKind kind = KindOfCode(code);
    if (kind == ValueKind::kText) return tag_lines::FindLineFeed(value, end);
    if (kind == ValueKind::kReal) return tag_lines::ScanPlainRealLine(value, end);
    int64_t number = 0;
    const char* line_end = tag_lines::ScanPlainIntegerLine(value, end, number);
    const bool fits = kind == ValueKind::kInt32 ? number >= INT32_MIN && number <= UINT32_MAX
                      : kind == ValueKind::kInt64 ? true
                                                 : number >= INT16_MIN && number <= UINT16_MAX;
    return fits ? line_end : nullptr;
  }

  // Any tag, checked in full; throws for one that is not sound. Returns the value's line feed
  // (nullptr when the value ends the file) and sets the code and where the value begins.
  const char* CarefulTag(const char* p, const char* end, int& code, const char*& value) {
    const std::size_t line = 2 * result_.tag_count + 1;
    const char* code_end = tag_lines::ScanPlainCodeLine(p, end, code);
    const bool plain = code_end != nullptr;
    if (!plain) code_end = tag_lines::FindLineFeed(p, end);
    if (!code_end && std::memchr(p, '\r', end - p))
      Fail(line, "expected lines that end in a line feed, found lines that end in a carriage "
                 "return only");
    if (!code_end)
      Fail(line + 1, "expected the value line of group code " +
                         Shown({p, std::size_t(end - p)}) + ", found the end of the file");
    const char* code_text_end = code_end > p && code_end[-1] == '\r' ? code_end - 1 : code_end;
    if (!plain && !tag_lines::ParseCode(p, code_text_end, code))
      Fail(line, "expected a group code (an integer), found " +
                     Shown({p, std::size_t(code_text_end - p)}));
    if (code < kLowestGroupCode || code > kHighestGroupCode)
      Fail(line, "expected a group code between 0 and 1071, found " +
                     Shown({p, std::size_t(code_text_end - p)}));
    value = code_end + 1;
    if (value == end)
      Fail(line + 1, "expected the value of group code " + std::to_string(code) +
                         ", found the end of the file");
    if (value - p > std::numeric_limits<uint8_t>::max())
      Fail(line, "expected a group code, found a line of " + std::to_string(value - p) + " bytes");
    const char* value_line_end = tag_lines::FindLineFeed(value, end);
    const char* value_end = value_line_end ? value_line_end : end;
    if (value_line_end && value_end > value && value_end[-1] == '\r') --value_end;
    std::string_view value_text(value, value_end - value);
    if (KindOfCode(code) != ValueKind::kText && !ValueFitsCode(code, value_text))
      Fail(line + 1, std::string("expected ") + KindName(KindOfCode(code)) +
                         " for group code " + std::to_string(code) + ", found " +
                         Shown(value_text));
    return value_line_end;
  }

  [[noreturn]] void Fail(std::size_t line, std::string what) {
    throw DxfError(file_name_, line, std::move(what));
  }

  void StartGroup(std::size_t offset, int code, std::string_view type) {
    const GroupKind kind = code == 0 ? KindOfType(type) : GroupKind::kNoType;
    result_.group_offsets.push_back(static_cast<uint32_t>(offset));
    result_.group_kinds.push_back(kind);
    handle_code_ = kind == GroupKind::kDimStyle ? 105 : 5;
    seeking_handle_ = true;
  }

  // The handle tag comes before the first subclass marker, application data or extension data.
  void SeekHandle(int code, std::string_view value, std::size_t value_offset) {
    if (code == 100 || code == 102 || code == 1001) {
      seeking_handle_ = false;
      return;
    }
    if (code != handle_code_) return;
    seeking_handle_ = false;
    if (value.empty()) return;  // an empty handle counts as none
    const auto group = static_cast<GroupIndex>(result_.group_kinds.size() - 1);
    if (auto handle = ParseHandle(value)) result_.handles.push_back({*handle, group});
    else result_.malformed_handles.push_back({group, value_offset, value.size()});
  }

  const SourceBytes& source_;
  const std::string& file_name_;
  TagsRead result_;
  int handle_code_ = 5;
  bool seeking_handle_ = false;
};

}  // namespace

TagsRead ReadTags(const SourceBytes& source, const std::string& file_name) {
  return Reader(source, file_name).Read();
}

}  // namespace zav::dxf
