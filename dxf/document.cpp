#include "dxf/document.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dxf/atomic_file.h"
#include "dxf/dxf_error.h"
#include "dxf/group_codes.h"
#include "dxf/tag_reader.h"

namespace zav::dxf {
namespace {

LargeArray<char> ReadWholeFile(const std::filesystem::path& path) {
  auto fail = [&path](const char* what) {
    throw DxfError(path.string(), 0, std::string(what) + " (" + std::strerror(errno) + ")");
  };
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) fail("cannot open the file");
  struct Closer {
    int descriptor;
    ~Closer() { ::close(descriptor); }
  } closer{descriptor};
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) fail("cannot read the file");
  if (S_ISDIR(status.st_mode)) {
    errno = EISDIR;
    fail("cannot read the file");
  }
  LargeArray<char> bytes;
  bytes.resize(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = ::read(descriptor, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail("cannot read the file");
    if (got == 0) break;  // the file shrank while it was read
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

int ReleaseNumber(std::string_view version) {
  if (version.size() < 3 || version.substr(0, 2) != "AC") return 0;
  return static_cast<int>(ParseInteger(version.substr(2)).value_or(0));
}

bool HoldsHandles(const std::string& section) {
  return section == "TABLES" || section == "BLOCKS" || section == "ENTITIES" || section == "OBJECTS";
}

}  // namespace

Document Document::Read(const std::filesystem::path& path) {
  TagList tags = ReadTags(TagList(ReadWholeFile(path)), path.string());
  return Document(std::move(tags), path.string());
}

Document Document::Parse(std::string_view bytes, std::string file_name) {
  TagList tags = ReadTags(TagList(bytes), file_name);
  return Document(std::move(tags), std::move(file_name));
}

Document::Document(TagList tags, std::string file_name)
    : file_name_(std::move(file_name)), tags_(std::move(tags)) {
  groups_ = GroupTags(tags_);
  structure_ = ReadStructure(tags_, groups_, file_name_);
  ReadHeader();
  IndexHandles();
}

std::optional<TagIndex> Document::HeaderValue(std::string_view variable, int code) const {
  const SectionRange* header = structure_.FindSection("HEADER");
  if (!header) return std::nullopt;
  const Group group = groups_[header->begin];
  bool in_variable = false;
  for (TagIndex tag = group.first; tag < group.end(); ++tag) {
    if (tags_.Code(tag) == 9) in_variable = tags_.Value(tag) == variable;
    else if (in_variable && tags_.Code(tag) == code) return tag;
  }
  return std::nullopt;
}

void Document::ReadHeader() {
  if (auto tag = HeaderValue("$ACADVER", 1)) version_ = std::string(tags_.Value(*tag));
  release_ = ReleaseNumber(version_);
  std::string_view code_page;
  if (auto tag = HeaderValue("$DWGCODEPAGE", 3)) code_page = tags_.Value(*tag);
  encoding_ = TextEncoding::ForDrawing(release_, code_page);
  handle_seed_ = HeaderValue("$HANDSEED", 5);
}

void Document::IndexHandles() {
  // Writers give out handles in order within a section mostly: each section's run is sorted
  // only when it needs to be, then the runs are merged.
  for (const SectionRange& section : structure_.sections) {
    if (!HoldsHandles(section.name)) continue;
    const std::size_t run_begin = handles_.size();
    for (GroupIndex group = section.begin + 1; group < section.end_marker; ++group) {
      auto tag = View(group).HandleTag();
      if (!tag || tags_.Value(*tag).empty()) continue;  // an empty handle counts as none
      auto handle = ParseHandle(tags_.Value(*tag));
      if (!handle)
        throw DxfError(file_name_, tags_.SourceLine(*tag) + 1,
                       "expected a hexadecimal handle, found \"" + std::string(tags_.Value(*tag)) + "\"");
      handles_.emplace_back(*handle, group);
    }
    const auto run = handles_.begin() + static_cast<std::ptrdiff_t>(run_begin);
    if (!std::is_sorted(run, handles_.end())) std::sort(run, handles_.end());
    std::inplace_merge(handles_.begin(), run, handles_.end());
  }
  // Of the repeated handles, the one repeated first in the file is named.
  std::optional<std::size_t> repeat;
  for (std::size_t i = 1; i < handles_.size(); ++i)
    if (handles_[i].first == handles_[i - 1].first &&
        (!repeat || handles_[i].second < handles_[*repeat].second))
      repeat = i;
  if (repeat)
    throw DxfError(file_name_, View(handles_[*repeat].second).SourceLine(),
                   "expected a unique handle, found handle " + HandleText(handles_[*repeat].first) +
                       " again (first at line " +
                       std::to_string(View(handles_[*repeat - 1].second).SourceLine()) + ")");
  uint64_t seed = 1;
  if (handle_seed_) seed = ParseHandle(tags_.Value(*handle_seed_)).value_or(1);
  next_handle_ = std::max<uint64_t>(seed, handles_.empty() ? 1 : handles_.back().first + 1);
  next_handle_as_read_ = next_handle_;
}

std::optional<uint64_t> Document::HandleOf(GroupIndex group) const {
  auto tag = View(group).HandleTag();
  if (!tag) return std::nullopt;
  return ParseHandle(tags_.Value(*tag));
}

std::optional<GroupIndex> Document::FindByHandle(uint64_t handle) const {
  auto found = std::lower_bound(handles_.begin(), handles_.end(), std::make_pair(handle, GroupIndex{0}));
  if (found == handles_.end() || found->first != handle) return std::nullopt;
  return found->second;
}

void Document::AdvanceHandleSeed(uint64_t next) {
  if (next <= next_handle_) return;
  next_handle_ = next;
  if (handle_seed_) SetValue(*handle_seed_, HandleText(next_handle_));
}

void Document::RevertEdits() {
  tags_.RevertEdits();
  inserted_before_.clear();
  replaced_.clear();
  next_handle_ = next_handle_as_read_;
}

void Document::SetValue(TagIndex tag, std::string_view bytes) { tags_.ReplaceValue(tag, bytes); }

Group Document::Append(const GroupDraft& draft) {
  Group group{static_cast<TagIndex>(tags_.size()), 0};
  for (const DraftTag& tag : draft.Tags()) {
    tags_.Append(tag.code, tag.value);
    ++group.count;
  }
  return group;
}

void Document::InsertBefore(GroupIndex position, const std::vector<GroupDraft>& groups) {
  std::vector<Group>& inserted = inserted_before_[position];
  for (const GroupDraft& draft : groups) inserted.push_back(Append(draft));
}

void Document::ReplaceGroup(GroupIndex group, const GroupDraft& draft) {
  replaced_[group] = Append(draft);
}

void Document::Write(const std::function<void(std::string_view)>& sink) const {
  if (!tags_.Head().empty()) sink(tags_.Head());
  // Consecutive tags whose bytes lie side by side go out as one piece.
  const char* run_begin = nullptr;
  const char* run_end = nullptr;
  auto emit_group = [&](const Group& group) {
    for (TagIndex tag = group.first; tag < group.end(); ++tag) {
      std::string_view raw = tags_.Raw(tag);
      if (raw.data() != run_end) {
        if (run_begin) sink({run_begin, static_cast<std::size_t>(run_end - run_begin)});
        run_begin = raw.data();
        run_end = raw.data();
      }
      run_end += raw.size();
    }
  };
  auto inserted = inserted_before_.begin();
  auto replaced = replaced_.begin();
  for (GroupIndex index = 0; index < groups_.size(); ++index) {
    if (inserted != inserted_before_.end() && inserted->first == index) {
      for (const Group& group : inserted->second) emit_group(group);
      ++inserted;
    }
    if (replaced != replaced_.end() && replaced->first == index) {
      emit_group(replaced->second);
      ++replaced;
    } else {
      emit_group(groups_[index]);
    }
  }
  if (run_begin) sink({run_begin, static_cast<std::size_t>(run_end - run_begin)});
  if (!tags_.Tail().empty()) sink(tags_.Tail());
}

std::string Document::Bytes() const {
  std::string bytes;
  bytes.reserve(tags_.Source().size());
  Write([&bytes](std::string_view piece) { bytes += piece; });
  return bytes;
}

void Document::Save(const std::filesystem::path& path) const {
  WriteFileAtomically(path, [this](const ByteSink& sink) { Write(sink); });
}

}  // namespace zav::dxf
