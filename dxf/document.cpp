/*
 * Reads a drawing into an index over its bytes, collects edits apart from those bytes, and merges
 * the two on output. The constructor's steps depend on each other: tags, then structure, then
 * header, then handles. Edits leave the source and its index alone and pile up as patches by file
 * offset and as formatted groups by group index. Write walks them in file order and copies the
 * untouched source between them; Bytes and Save are the same walk with different sinks.
 */
#include "dxf/document.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "dxf/atomic_file.h"
#include "dxf/dxf_error.h"
#include "dxf/group_codes.h"
#include "dxf/tag_lines.h"

namespace zav::dxf {
namespace {

// The largest piece of the file's bytes handed to a sink at once, so that only that much of a
// mapped file is in memory while it is written.
constexpr std::size_t kWritePiece = std::size_t{512} << 10;

// "AC1015" gives 1015; an empty version, another prefix or an unreadable number gives 0.
int ReleaseNumber(std::string_view version) {
  if (version.size() < 3 || version.substr(0, 2) != "AC") return 0;
  return static_cast<int>(ParseInteger(version.substr(2)).value_or(0));
}

// Handles in other sections are dropped by IndexHandles: they take no part in the check for
// duplicates, in FindByHandle or in NextHandle.
bool HoldsHandles(const std::string& section) {
  return section == "TABLES" || section == "BLOCKS" || section == "ENTITIES" || section == "OBJECTS";
}

// Equal handles are ordered by group, so repeats end up side by side with the earlier one in the
// file first. The duplicate check and the search in FindByHandle both rely on that.
bool ByHandle(const HandleOfGroup& a, const HandleOfGroup& b) {
  return a.Handle() != b.Handle() ? a.Handle() < b.Handle() : a.group < b.group;
}

// Sorts handles that are in order but for a few that stand a little too late (a writer gives a
// block reference's SEQEND its handle before the attributes' ones): by insertion while that
// moves few of them, by std::sort once it would move many.
void SortByHandle(HandleOfGroup* begin, HandleOfGroup* end) {
  // An empty run may come as two null pointers (no handles at all): nothing to step over.
  if (end - begin < 2) return;
  // Linear in the run's length: 100 handles allow 464 moves. The first step of each moved handle
  // is not counted, so handles that stand one place late use up none of it.
  const auto budget = static_cast<std::size_t>(end - begin) * 4 + 64;
  std::size_t moves = 0;
  for (HandleOfGroup* next = begin + 1; next < end; ++next) {
    if (!ByHandle(*next, next[-1])) continue;
    const HandleOfGroup moved = *next;
    HandleOfGroup* at = next;
    do {
      *at = at[-1];
      --at;
    } while (at > begin && ByHandle(moved, at[-1]) && ++moves < budget);
    *at = moved;
    // The inner loop may have stopped before the right place was reached, but the moved handle is
    // already back in the range, so std::sort starts from a complete set.
    if (moves >= budget) {
      std::sort(begin, end, ByHandle);
      return;
    }
  }
}

}  // namespace

Document Document::Read(const std::filesystem::path& path) {
  return Document(SourceBytes::Open(path), path.string());
}

Document Document::Parse(std::string_view bytes, std::string file_name) {
  return Document(SourceBytes::Copy(bytes), std::move(file_name));
}

Document::Document(SourceBytes source, std::string file_name)
    : file_name_(std::move(file_name)), source_(std::move(source)) {
  read_ = ReadTags(source_, file_name_);
  // A tag takes two lines, so five tags give 10, the number of lines they fill; without tags it is
  // 1. The structure is read through this document's own views, so read_ must be filled before.
  structure_ = ReadStructure(*this, read_.tag_count == 0 ? 1 : 2 * read_.tag_count);
  // Has to come before IndexHandles, which uses the $HANDSEED value found here.
  ReadHeader();
  IndexHandles();
  source_.LetGo();
}

// The end is the next group's offset, so group_offsets needs one entry more than there are groups.
std::string_view Document::GroupBytes(GroupIndex group) const {
  const std::size_t begin = read_.group_offsets[group];
  return {source_.data() + begin, read_.group_offsets[group + 1] - begin};
}

std::string_view Document::TypeOf(GroupIndex group) const {
  const GroupKind kind = KindOf(group);
  if (kind != GroupKind::kOther) return TypeOfKind(kind);
  // The value line of the group's code-0 tag.
  std::string_view bytes = GroupBytes(group);
  // Skips the code line: in "  0\nLINE\n" the value starts at 4 and ends at 8. The last line of a
  // file may lack its line feed; find then gives npos, which the next line cuts to the size.
  const std::size_t value = bytes.find('\n') + 1;
  std::size_t end = std::min(bytes.find('\n', value), bytes.size());
  // A carriage return is taken off here only as part of a line ending, when a line feed follows
  // it.
  if (end > value && bytes[end - 1] == '\r' && end < bytes.size()) --end;
  std::string_view type = bytes.substr(value, end - value);
  while (!type.empty() && tag_lines::IsBlank(type.back())) type.remove_suffix(1);
  return type;
}

GroupView Document::View(GroupIndex group) const {
  GroupView view;
  View(group, view);
  return view;
}

void Document::View(GroupIndex group, GroupView& view) const {
  source_.ReadingAt(read_.group_offsets[group]);
  view.tags_.clear();
  SplitCheckedTags(GroupBytes(group), view.tags_);
  view.file_begin_ = source_.data();
}

// Header variables carry no code 0, so the whole section is one group. A code-9 tag starts a
// variable and its values run to the next code 9: for $HANDSEED and code 5, the tags 9/$HANDSEED
// and 5/30 give "30". The result points into the source, which is what lets AddPatch accept
// handle_seed_.
std::optional<std::string_view> Document::HeaderValue(std::string_view variable, int code) const {
  const SectionRange* header = structure_.FindSection("HEADER");
  if (!header) return std::nullopt;
  const GroupView group = View(header->begin);
  bool in_variable = false;
  for (TagIndex tag = 0; tag < group.size(); ++tag) {
    if (group.Code(tag) == 9) in_variable = group.Value(tag) == variable;
    else if (in_variable && group.Code(tag) == code) return group.Value(tag);
  }
  return std::nullopt;
}

void Document::ReadHeader() {
  if (auto value = HeaderValue("$ACADVER", 1)) version_ = std::string(*value);
  release_ = ReleaseNumber(version_);
  // The release must be known by now, as the choice of encoding depends on it as well as on the
  // code page.
  encoding_ = TextEncoding::ForDrawing(release_, HeaderValue("$DWGCODEPAGE", 3).value_or(""));
  handle_seed_ = HeaderValue("$HANDSEED", 5);
}

void Document::IndexHandles() {
  // Only the handles of the sections that hold objects count (the header's $HANDSEED looks
  // like one). Writers give out handles in order within a section mostly: each section's run is
  // sorted only when it needs to be, then the runs are merged.
  HandleOfGroup* const handles = read_.handles.data();
  // The array is compacted in place in one forward pass, which needs the handles in file order.
  // `kept` never passes `next`, so an entry is overwritten only after it was read.
  const std::size_t read = read_.handles.size();
  std::size_t kept = 0, next = 0;
  auto malformed = read_.malformed_handles.begin();
  for (const SectionRange& section : structure_.sections) {
    if (!HoldsHandles(section.name)) continue;
    while (malformed != read_.malformed_handles.end() && malformed->group <= section.begin) ++malformed;
    if (malformed != read_.malformed_handles.end() && malformed->group < section.end_marker) {
      const std::string_view value(source_.data() + malformed->value_offset, malformed->value_size);
      const auto line = static_cast<std::size_t>(std::count(source_.data(), value.data(), '\n')) + 1;
      throw DxfError(file_name_, line, "expected a hexadecimal handle, found \"" + std::string(value) + "\"");
    }
    while (next < read && handles[next].group <= section.begin) ++next;
    const std::size_t run_begin = kept;
    for (; next < read && handles[next].group < section.end_marker; ++next) handles[kept++] = handles[next];
    SortByHandle(handles + run_begin, handles + kept);
    // Everything before run_begin is sorted already: 1A, 1C merged with a run of 1B gives 1A, 1B,
    // 1C.
    std::inplace_merge(handles, handles + run_begin, handles + kept, ByHandle);
  }
  read_.handles.resize(kept);
  // Of the repeated handles, the one repeated first in the file is named.
  std::optional<std::size_t> repeat;
  // Neighbours are enough, since equal handles are adjacent. If groups 5, 9 and 12 share a handle,
  // group 9 is named as the repeat and group 5, just before it, as the first.
  for (std::size_t i = 1; i < kept; ++i)
    if (handles[i].Handle() == handles[i - 1].Handle() &&
        (!repeat || handles[i].group < handles[*repeat].group))
      repeat = i;
  if (repeat)
    throw DxfError(file_name_, View(handles[*repeat].group).SourceLine(),
                   "expected a unique handle, found handle " + HandleText(handles[*repeat].Handle()) +
                       " again (first at line " +
                       std::to_string(View(handles[*repeat - 1].group).SourceLine()) + ")");
  uint64_t seed = 1;
  if (handle_seed_) seed = ParseHandle(*handle_seed_).value_or(1);
  // A missing or unreadable seed counts as 1, so the highest handle decides. With 1D as the
  // highest, a seed of 30 gives 30 and a stale seed of 1B gives 1E.
  next_handle_ = std::max<uint64_t>(seed, kept == 0 ? 1 : handles[kept - 1].Handle() + 1);
  next_handle_as_read_ = next_handle_;
}

std::optional<uint64_t> Document::HandleOf(GroupIndex group) const {
  const GroupView view = View(group);
  auto tag = view.HandleTag();
  if (!tag) return std::nullopt;
  return ParseHandle(view.Value(*tag));
}

// Group 0 makes the key the smallest entry with this handle, so the binary search lands on the
// handle itself or on the next larger one. Groups put in by edits are not found.
std::optional<GroupIndex> Document::FindByHandle(uint64_t handle) const {
  const HandleOfGroup* const begin = read_.handles.data();
  const HandleOfGroup* const end = begin + read_.handles.size();
  const HandleOfGroup* found = std::lower_bound(begin, end, HandleOfGroup::Of(handle, 0), ByHandle);
  if (found == end || found->Handle() != handle) return std::nullopt;
  return found->group;
}

// Without a $HANDSEED in the file only the counter moves. Repeated calls add a patch each for the
// same value, and Write takes the last.
void Document::AdvanceHandleSeed(uint64_t next) {
  if (next <= next_handle_) return;
  next_handle_ = next;
  if (handle_seed_) AddPatch(*handle_seed_, HandleText(next_handle_));
}

void Document::RevertEdits() {
  patches_.clear();
  inserted_before_.clear();
  replaced_.clear();
  // Clearing the patches brings back the old $HANDSEED text, so the counter has to go back with
  // it.
  next_handle_ = next_handle_as_read_;
}

void Document::SetValue(const GroupView& group, TagIndex tag, std::string_view bytes) {
  AddPatch(group.Value(tag), bytes);
}

// The value's address gives its offset in the file, so it must be a view into this document's
// source, not a copy. An empty value still has a place: its patch has size 0 and just puts bytes
// in.
void Document::AddPatch(std::string_view value, std::string_view bytes) {
  const char* const begin = source_.data();
  if (value.data() < begin || value.data() + value.size() > begin + source_.size())
    throw std::invalid_argument("DXF document: a tag of another document");
  patches_.push_back({static_cast<std::size_t>(value.data() - begin), value.size(), ShortText(bytes)});
}

std::string Document::Formatted(const GroupDraft& draft) const {
  const LineStyle& style = read_.style;
  std::string bytes;
  for (const DraftTag& tag : draft.Tags()) {
    const std::string number = std::to_string(tag.code);
    // Pads to three characters: 8 becomes "  8" and 62 becomes " 62", while 100 stays as it is.
    if (style.padded_codes && number.size() < 3) bytes.append(3 - number.size(), ' ');
    bytes += number;
    bytes += style.line_end;
    bytes += tag.value;
    bytes += style.line_end;
  }
  return bytes;
}

void Document::InsertBefore(GroupIndex position, const std::vector<GroupDraft>& groups) {
  std::string& inserted = inserted_before_[position];
  for (const GroupDraft& draft : groups) inserted += Formatted(draft);
}

// A second replacement of a group discards the first. Patches of values within the group have no
// effect while it is replaced.
void Document::ReplaceGroup(GroupIndex group, const GroupDraft& draft) {
  replaced_[group] = Formatted(draft);
}

// Writes nothing when begin is not below end, which happens when edits touch each other. 1280 KiB
// go out as 512, 512 and 256.
void Document::WriteSource(std::size_t begin, std::size_t end,
                           const std::function<void(std::string_view)>& sink) const {
  while (begin < end) {
    const std::size_t piece = std::min(end - begin, kWritePiece);
    source_.ReadingAt(begin);
    sink({source_.data() + begin, piece});
    begin += piece;
  }
}

void Document::Write(const std::function<void(std::string_view)>& sink) const {
  source_.CheckUnchanged(file_name_);
  // The changed values in the file's order; of two changes of one value the later one counts.
  std::vector<std::size_t> order(patches_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorts indices, because patches_ cannot change here. Stability keeps patches of one value in
  // the order made, so the last of equal offsets is the newest.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return patches_[a].offset < patches_[b].offset; });
  auto patch = order.begin();
  std::size_t at = 0;  // the file's bytes before `at` are written (or replaced)
  // Writes the file's bytes up to `offset` with the changed values in them.
  auto write_up_to = [&](std::size_t offset) {
    for (; patch != order.end() && patches_[*patch].offset < offset; ++patch) {
      const Patch& change = patches_[*patch];
      // After a replaced group `at` stands at that group's end, so a patch inside it lies behind
      // and is dropped.
      if (change.offset < at) continue;  // within a replaced group
      if (patch + 1 != order.end() && patches_[*(patch + 1)].offset == change.offset) continue;
      WriteSource(at, change.offset, sink);
      if (!change.bytes.empty()) sink(change.bytes);
      at = change.offset + change.size;
    }
    WriteSource(at, offset, sink);
    at = std::max(at, offset);
  };
  auto inserted = inserted_before_.begin();
  auto replaced = replaced_.begin();
  while (inserted != inserted_before_.end() || replaced != replaced_.end()) {
    // At the same group the insertion goes first. With both at group 7, the source is written up
    // to group 7, then the new groups, then the replacement, and copying resumes at group 8.
    const bool insertion_first =
        replaced == replaced_.end() || (inserted != inserted_before_.end() && inserted->first <= replaced->first);
    const GroupIndex group = insertion_first ? inserted->first : replaced->first;
    write_up_to(read_.group_offsets[group]);
    if (insertion_first) {
      sink(inserted->second);
      ++inserted;
    } else {
      sink(replaced->second);
      at = read_.group_offsets[group + 1];
      ++replaced;
    }
  }
  write_up_to(source_.size());
  source_.LetGo();
  // Checked again because the file may change while it is being copied. In Save this throws before
  // the commit, so the target stays as it was.
  source_.CheckUnchanged(file_name_);
}

std::string Document::Bytes() const {
  std::string bytes;
  bytes.reserve(source_.size());
  Write([&bytes](std::string_view piece) { bytes += piece; });
  return bytes;
}

void Document::Save(const std::filesystem::path& path) const {
  WriteFileAtomically(path, [this](const ByteSink& sink) { Write(sink); });
}

}  // namespace zav::dxf
