#include "dxf/tag_reader.h"

#include <cstring>
#include <limits>

#include "dxf/dxf_error.h"
#include "dxf/group_codes.h"

namespace zav::dxf {
namespace {

constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kShownValueLength = 40;
constexpr std::size_t kSampleSize = 1 << 16;

// About as many tags as the file holds, judged by the lines of its beginning, so that the tag
// list is allocated once instead of growing (and copying) a few dozen times on large files.
std::size_t EstimatedTagCount(std::string_view source) {
  std::string_view sample = source.substr(0, kSampleSize);
  std::size_t lines = 0;
  for (char c : sample) lines += c == '\n';
  return (lines / 2 + 1) * (source.size() / (sample.size() + 1) + 1) * 9 / 8 + 16;
}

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

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The group code of a code line (its line ending removed); none when it is not an integer.
bool ParseCode(const char* begin, const char* end, int& code) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  bool negative = begin < end && *begin == '-';
  if (negative) ++begin;
  if (begin == end || end - begin > 6) return false;
  int number = 0;
  for (const char* c = begin; c < end; ++c) {
    if (*c < '0' || *c > '9') return false;
    number = number * 10 + (*c - '0');
  }
  code = negative ? -number : number;
  return true;
}

// The common form of a code line, scanned in one go: blanks, up to four digits, blanks, then
// the line ending. Returns the '\n' or nullptr for anything else (then the careful parse runs).
const char* ScanPlainCodeLine(const char* p, const char* end, int& code) {
  while (p < end && *p == ' ') ++p;
  const char* digits = p;
  int number = 0;
  while (p < end && static_cast<unsigned>(*p - '0') < 10 && p - digits < 4) number = number * 10 + (*p++ - '0');
  if (p == digits) return nullptr;
  while (p < end && *p == ' ') ++p;
  if (p < end && *p == '\r') ++p;
  if (p == end || *p != '\n') return nullptr;
  code = number;
  return p;
}

bool IsEndOfFile(int code, std::string_view value) {
  if (code != 0) return false;
  while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
  return value == "EOF";
}

class Reader {
 public:
  Reader(TagList untokenised, const std::string& file_name)
      : tags_(std::move(untokenised)), file_name_(file_name) {}

  TagList Read() {
    std::string_view source = tags_.Source();
    if (source.substr(0, kBinarySentinel.size()) == kBinarySentinel)
      Fail(0, "binary DXF is not supported; save the drawing as ASCII DXF");
    if (source.size() >= std::numeric_limits<uint32_t>::max())
      Fail(0, "DXF files of 4 GB or more are not supported");
    const char* begin = source.data();
    const char* end = begin + source.size();
    const char* p = begin;
    if (source.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      p += kByteOrderMark.size();
      tags_.SetHeadSize(static_cast<uint32_t>(kByteOrderMark.size()));
    }
    if (p == end) Fail(1, "expected a group code, found an empty file");
    tags_.Reserve(EstimatedTagCount(source));
    LineStyle style;
    bool padding_known = false;
    while (p < end) {
      const std::size_t line = 2 * tags_.size() + 1;
      int code = 0;
      const char* code_end = ScanPlainCodeLine(p, end, code);
      const bool plain = code_end != nullptr;
      if (!plain) code_end = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (!code_end && std::memchr(p, '\r', end - p))
        Fail(line, "expected lines that end in a line feed, found lines that end in a carriage "
                   "return only");
      if (!code_end)
        Fail(line + 1, "expected the value line of group code " +
                           Shown({p, std::size_t(end - p)}) + ", found the end of the file");
      const char* code_text_end = code_end > p && code_end[-1] == '\r' ? code_end - 1 : code_end;
      if (!plain && !ParseCode(p, code_text_end, code))
        Fail(line, "expected a group code (an integer), found " +
                       Shown({p, std::size_t(code_text_end - p)}));
      if (code < kLowestGroupCode || code > kHighestGroupCode)
        Fail(line, "expected a group code between 0 and 1071, found " +
                       Shown({p, std::size_t(code_text_end - p)}));
      const char* value = code_end + 1;
      if (value == end)
        Fail(line + 1, "expected the value of group code " + std::to_string(code) +
                           ", found the end of the file");
      if (value - p > std::numeric_limits<uint8_t>::max())
        Fail(line, "expected a group code, found a line of " + std::to_string(value - p) + " bytes");
      const char* value_line_end = static_cast<const char*>(std::memchr(value, '\n', end - value));
      const char* value_end = value_line_end ? value_line_end : end;
      if (value_line_end && value_end > value && value_end[-1] == '\r') --value_end;
      const char* next = value_line_end ? value_line_end + 1 : end;
      std::string_view value_text(value, value_end - value);
      if (KindOfCode(code) != ValueKind::kText && !ValueFitsCode(code, value_text))
        Fail(line + 1, std::string("expected ") + KindName(KindOfCode(code)) +
                           " for group code " + std::to_string(code) + ", found " +
                           Shown(value_text));
      if (tags_.size() == 0)
        style.line_end = code_text_end != code_end ? "\r\n" : "\n";
      if (!padding_known && code < 10) {
        style.padded_codes = IsBlank(*p);
        padding_known = true;
      }
      tags_.AddSourceTag(static_cast<uint32_t>(p - begin), static_cast<uint8_t>(value - p),
                         static_cast<uint32_t>(value_text.size()),
                         static_cast<uint8_t>(next - value_end), static_cast<int16_t>(code));
      p = next;
      if (IsEndOfFile(code, value_text)) break;
    }
    tags_.SetTailOffset(static_cast<uint32_t>(p - begin));
    tags_.SetStyle(style);
    return std::move(tags_);
  }

 private:
  [[noreturn]] void Fail(std::size_t line, std::string what) {
    throw DxfError(file_name_, line, std::move(what));
  }

  TagList tags_;
  const std::string& file_name_;
};

}  // namespace

TagList ReadTags(TagList untokenised, const std::string& file_name) {
  return Reader(std::move(untokenised), file_name).Read();
}

}  // namespace zav::dxf
