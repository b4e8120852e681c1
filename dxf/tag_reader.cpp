#include "dxf/tag_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>

#include "dxf/dxf_error.h"
#include "dxf/group_codes.h"
#include "dxf/tag_lines.h"

namespace zav::dxf {
namespace {

using tag_lines::IsBlank;

constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kShownValueLength = 40;
constexpr std::size_t kLetGoStep = std::size_t{2} << 20;
// Large files are read in parts on as many threads (each part some megabytes at least).
constexpr std::size_t kMostParts = 8;
constexpr std::size_t kLeastPartSize = std::size_t{4} << 20;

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

// Reads the tags that begin in [begin, stop) of the file's bytes, or up to the end-of-file tag.
// Group indices in what it gives count from the first group it reads.
class Reader {
 public:
  struct Part {
    TagsRead read;
    std::size_t end = 0;  // where the next tag begins (or the tail, or the end of the file)
    bool end_of_file = false;  // it read the end-of-file tag
    bool padding_known = false;
  };

  Reader(const SourceBytes& source, const std::string& file_name) : source_(source), file_name_(file_name) {}

  Part Read(std::size_t begin_offset, std::size_t stop_offset) {
    std::string_view bytes = source_.Bytes();
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    const char* stop = begin + stop_offset;
    const char* p = begin + begin_offset;
    const char* let_go_until = p;
    bool first = true;
    while (p < stop) {
      int code = 0;
      const char* value = nullptr;
      const char* value_line_end = FastTag(p, end, code, value);
      if (!value_line_end) value_line_end = CarefulTag(p, end, code, value);
      const char* value_end = value_line_end ? value_line_end : end;
      if (value_line_end && value_end > value && value_end[-1] == '\r') --value_end;
      const char* next = value_line_end ? value_line_end + 1 : end;
      const std::string_view value_text(value, static_cast<std::size_t>(value_end - value));
      if (first) part_.read.style.line_end = value - p >= 2 && value[-2] == '\r' ? "\r\n" : "\n";
      if (!part_.padding_known && code < 10) {
        part_.read.style.padded_codes = IsBlank(*p);
        part_.padding_known = true;
      }
      const auto offset = static_cast<std::size_t>(p - begin);
      if (code == 0 || first) StartGroup(offset, code, value_text);
      else if (seeking_handle_) SeekHandle(code, value_text, static_cast<std::size_t>(value - begin));
      ++part_.read.tag_count;
      first = false;
      // The pages behind are let go as the reading moves on.
      if (p - let_go_until >= static_cast<std::ptrdiff_t>(kLetGoStep)) {
        source_.LetGo(static_cast<std::size_t>(let_go_until - begin), offset);
        let_go_until = p;
      }
      p = next;
      if (code == 0 && IsEndOfFile(value_text)) {
        part_.end_of_file = true;
        break;
      }
    }
    part_.end = static_cast<std::size_t>(p - begin);
    return std::move(part_);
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
    const std::size_t line = 2 * part_.read.tag_count + 1;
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
    part_.read.group_offsets.push_back(static_cast<uint32_t>(offset));
    part_.read.group_kinds.push_back(kind);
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
    const auto group = static_cast<GroupIndex>(part_.read.group_kinds.size() - 1);
    if (auto handle = ParseHandle(value)) part_.read.handles.push_back(HandleOfGroup::Of(*handle, group));
    else part_.read.malformed_handles.push_back({group, value_offset, value.size()});
  }

  const SourceBytes& source_;
  const std::string& file_name_;
  Part part_;
  int handle_code_ = 5;
  bool seeking_handle_ = false;
};

// Where a part of a file read in parallel may begin, at or after `from`: a code line of group
// code 0 followed by a type name. In a sound file that is always the beginning of a tag,
// since a name cannot be the code line that would follow if "0" were a value. Returns the end
// of the bytes when there is none.
std::size_t PartStart(std::string_view bytes, std::size_t from) {
  for (std::size_t at = bytes.find('\n', from); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
    std::size_t line = at + 1;
    while (line < bytes.size() && bytes[line] == ' ') ++line;
    if (line >= bytes.size() || bytes[line] != '0') continue;
    std::size_t after = line + 1;
    if (after < bytes.size() && bytes[after] == '\r') ++after;
    if (after + 1 >= bytes.size() || bytes[after] != '\n') continue;
    const char name = bytes[after + 1];
    if ((name >= 'A' && name <= 'Z') || name == '_') return at + 1;
  }
  return bytes.size();
}

// Joins the parts read one after the other into `whole`.
void Append(TagsRead& whole, TagsRead&& part) {
  const auto groups_before = static_cast<GroupIndex>(whole.group_kinds.size());
  whole.group_offsets.insert(whole.group_offsets.end(), part.group_offsets.begin(), part.group_offsets.end());
  whole.group_kinds.insert(whole.group_kinds.end(), part.group_kinds.begin(), part.group_kinds.end());
  for (HandleOfGroup handle : part.handles) {
    handle.group += groups_before;
    whole.handles.push_back(handle);
  }
  for (MalformedHandle malformed : part.malformed_handles) {
    malformed.group += groups_before;
    whole.malformed_handles.push_back(malformed);
  }
  whole.tag_count += part.tag_count;
}

// Reads [begin, size) in parts on worker threads; none when a part fails or does not end where
// the next one begins (not a sound file: it is read again in one go for the right message).
std::optional<Reader::Part> ReadInParts(const SourceBytes& source, const std::string& file_name,
                                        std::size_t begin, unsigned parts) {
  const std::string_view bytes = source.Bytes();
  std::vector<std::size_t> starts{begin};
  for (unsigned part = 1; part < parts; ++part) {
    const std::size_t start = PartStart(bytes, begin + (bytes.size() - begin) / parts * part);
    if (start > starts.back() && start < bytes.size()) starts.push_back(start);
  }
  starts.push_back(bytes.size());
  std::vector<std::optional<Reader::Part>> read(starts.size() - 1);
  try {
    std::vector<std::jthread> workers;
    for (std::size_t part = 0; part + 1 < starts.size(); ++part)
      workers.emplace_back([&, part] {
        try {
          read[part] = Reader(source, file_name).Read(starts[part], starts[part + 1]);
        } catch (const DxfError&) {
          // left empty: the file is read again in one go
        }
      });
  } catch (const std::system_error&) {
    return std::nullopt;  // no more threads to be had: read in one go
  }
  for (const auto& part : read)
    if (!part) return std::nullopt;
  Reader::Part whole;
  std::size_t groups = 0, handles = 0;
  for (const auto& part : read) groups += part->read.group_kinds.size(), handles += part->read.handles.size();
  whole.read.group_offsets.reserve(groups + 1);  // and the tail's offset
  whole.read.group_kinds.reserve(groups);
  whole.read.handles.reserve(handles);
  whole.read.style = read[0]->read.style;
  whole.padding_known = read[0]->padding_known;
  whole.end = starts[0];
  for (std::size_t part = 0; part < read.size() && !whole.end_of_file; ++part) {
    if (whole.end != starts[part]) return std::nullopt;
    Append(whole.read, std::move(read[part]->read));
    whole.end = read[part]->end;
    whole.end_of_file = read[part]->end_of_file;
    if (!whole.padding_known && read[part]->padding_known) {
      whole.read.style.padded_codes = read[part]->read.style.padded_codes;
      whole.padding_known = true;
    }
  }
  return whole;
}

// A DWG file begins with its version, "AC1032" for example, where a DXF file has a group code.
std::optional<std::string_view> DwgVersion(std::string_view bytes) {
  if (bytes.size() < 6 || bytes.substr(0, 2) != "AC") return std::nullopt;
  for (char c : bytes.substr(2, 4)) {
    if ((c < '0' || c > '9') && c != '.') return std::nullopt;
  }
  return bytes.substr(0, 6);
}

}  // namespace

TagsRead ReadTags(const SourceBytes& source, const std::string& file_name) {
  const std::string_view bytes = source.Bytes();
  auto fail = [&](std::size_t line, const char* what) { throw DxfError(file_name, line, what); };
  if (bytes.substr(0, kBinarySentinel.size()) == kBinarySentinel)
    fail(0, "binary DXF is not supported; save the drawing as ASCII DXF");
  if (auto dwg = DwgVersion(bytes)) {
    throw DxfError(file_name, 0,
                   "a DWG drawing (" + std::string(*dwg) + "), not DXF; save it as ASCII DXF in the drawing "
                   "editor (Save As, file type DXF) or convert it with a DWG-to-DXF converter");
  }
  if (bytes.size() >= std::numeric_limits<uint32_t>::max()) fail(0, "DXF files of 4 GB or more are not supported");
  const std::size_t begin = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
  if (begin == bytes.size()) fail(1, "expected a group code, found an empty file");
  const unsigned parts = static_cast<unsigned>(
      std::min<std::size_t>({kMostParts, std::thread::hardware_concurrency(), bytes.size() / kLeastPartSize}));
  std::optional<Reader::Part> part;
  if (parts >= 2) part = ReadInParts(source, file_name, begin, parts);
  if (!part) part = Reader(source, file_name).Read(begin, bytes.size());
  TagsRead read = std::move(part->read);
  read.head_size = static_cast<uint32_t>(begin);
  read.tail_offset = static_cast<uint32_t>(part->end);
  read.group_offsets.push_back(read.tail_offset);
  return read;
}

}  // namespace zav::dxf
