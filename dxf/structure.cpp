/*
 * Checks the nesting of a drawing's groups in a single forward pass and records it as ranges of
 * group indexes. ReadSection hands the groups behind a section's head to the reader for its name;
 * each of these readers returns the index of the closing group it stopped at, and ReadSection the
 * index after it. The first group out of place throws a DxfError with its line, so a
 * DrawingStructure is returned only for a drawing read through to EOF.
 */
#include "dxf/structure.h"

#include "common/text.h"
#include "dxf/document.h"
#include "dxf/dxf_error.h"

namespace zav::dxf {
namespace {

class StructureReader {
 public:
  StructureReader(const Document& document, std::size_t last_line)
      : document_(document), last_line_(last_line) {}

  DrawingStructure Read() {
    GroupIndex at = 0;
    // Tags before the first code-0 tag form a group of their own without a type, and only comments
    // may stand there.
    if (at < Count() && document_.TypeOf(at).empty()) {
      CheckOnlyComments(View(at), 0);
      ++at;
    }
    while (true) {
      if (at == Count()) Fail(last_line_, "expected 0/EOF, found the end of the file");
      if (Kind(at) == GroupKind::kEof) break;
      if (Kind(at) != GroupKind::kSection)
        Fail(View(at).SourceLine(), "expected 0/SECTION or 0/EOF, found " + Shown(at));
      at = ReadSection(at);
    }
    result_.end_of_file = at;
    return std::move(result_);
  }

 private:
  GroupIndex Count() const { return document_.GroupCount(); }
  GroupKind Kind(GroupIndex index) const { return document_.KindOf(index); }
  GroupView View(GroupIndex index) const { return document_.View(index); }

  std::string Shown(GroupIndex index) const { return "0/" + std::string(document_.TypeOf(index)); }

  [[noreturn]] void Fail(std::size_t line, std::string what) const {
    throw DxfError(document_.FileName(), line, std::move(what));
  }

  // The name a SECTION, TABLE or BLOCK group gives itself with group code 2.
  std::string NameOf(GroupIndex index, const char* expected) const {
    const GroupView group = View(index);
    auto name = group.FindValue(2);
    if (!name) Fail(group.SourceLine(), std::string("expected 2/") + expected + " in " + Shown(index));
    return std::string(*name);
  }

  // Checks that group `at` may stand inside an open section (or table, or block).
  void CheckInsideSection(GroupIndex at, const char* closing) const {
    // The end is tested first, as there is no group to ask for its kind then. The readers call
    // this before they look at group `at` themselves.
    if (at == Count())
      Fail(last_line_, std::string("expected 0/") + closing + ", found the end of the file");
    if (Kind(at) == GroupKind::kSection || Kind(at) == GroupKind::kEof)
      Fail(View(at).SourceLine(), std::string("expected 0/") + closing + " before " + Shown(at));
  }

  // Marker groups carry nothing but comments after their code-0 tag (and the section's name).
  void CheckOnlyComments(const GroupView& group, TagIndex from) const {
    for (TagIndex tag = from; tag < group.size(); ++tag)
      if (group.Code(tag) != 999)
        Fail(group.SourceLine(tag), "expected 0/SECTION or 0/EOF, found group code " +
                                        std::to_string(group.Code(tag)) + " outside any section");
  }

  GroupIndex ReadSection(GroupIndex at) {
    SectionRange section{NameOf(at, "<section name>"), at, 0};
    // In these sections the content starts with a code-0 tag, so nothing but comments may follow
    // the name. A section such as HEADER has its values in the SECTION group itself and is left
    // unchecked. The 2 passes over the code-0 tag and the tag after it.
    if (section.name == "TABLES" || section.name == "BLOCKS" || section.name == "ENTITIES" ||
        section.name == "OBJECTS")
      CheckOnlyComments(View(at), 2);
    GroupIndex next = at + 1;
    if (section.name == "TABLES") next = ReadTables(next);
    else if (section.name == "BLOCKS") next = ReadBlocks(next);
    else if (section.name == "ENTITIES") next = ReadEntities(next, GroupKind::kEndSec, result_.entities);
    else next = ReadOtherSection(next, section.name == "OBJECTS");
    section.end_marker = next;
    CheckOnlyComments(View(next), 1);
    result_.sections.push_back(std::move(section));
    return next + 1;
  }

  // Groups of sections without a reader of their own are passed over up to ENDSEC; only those of
  // OBJECTS are recorded.
  GroupIndex ReadOtherSection(GroupIndex at, bool objects) {
    for (;; ++at) {
      CheckInsideSection(at, "ENDSEC");
      if (Kind(at) == GroupKind::kEndSec) return at;
      if (objects) result_.objects.push_back(at);
    }
  }

  GroupIndex ReadTables(GroupIndex at) {
    for (;;) {
      CheckInsideSection(at, "ENDSEC");
      if (Kind(at) == GroupKind::kEndSec) return at;
      if (Kind(at) != GroupKind::kTable)
        Fail(View(at).SourceLine(), "expected 0/TABLE or 0/ENDSEC, found " + Shown(at));
      TableRange table{NameOf(at, "<table name>"), at, {}, 0};
      // The start of the loop steps over the TABLE group. Apart from the markers refused here,
      // what follows up to ENDTAB is taken as a record whatever its type.
      for (++at;; ++at) {
        CheckInsideSection(at, "ENDTAB");
        const GroupKind kind = Kind(at);
        if (kind == GroupKind::kEndTab) break;
        if (kind == GroupKind::kTable || kind == GroupKind::kEndSec)
          Fail(View(at).SourceLine(), "expected 0/ENDTAB before " + Shown(at));
        table.records.push_back(at);
      }
      table.end_marker = at++;
      result_.tables.push_back(std::move(table));
    }
  }

  GroupIndex ReadBlocks(GroupIndex at) {
    for (;;) {
      CheckInsideSection(at, "ENDSEC");
      if (Kind(at) == GroupKind::kEndSec) return at;
      if (Kind(at) != GroupKind::kBlock)
        Fail(View(at).SourceLine(), "expected 0/BLOCK or 0/ENDSEC, found " + Shown(at));
      // Called for its check alone: a BLOCK without a group code 2 is refused, and the name is not
      // kept.
      NameOf(at, "<block name>");
      BlockRange block{at, {}, 0};
      at = ReadEntities(at + 1, GroupKind::kEndBlk, block.entities);
      block.end_marker = at++;
      result_.blocks.push_back(std::move(block));
    }
  }

  // Entities up to the closing group, which is returned.
  GroupIndex ReadEntities(GroupIndex at, GroupKind closing, std::vector<EntityRange>& entities) {
    const std::string closing_type(TypeOfKind(closing));
    for (;;) {
      CheckInsideSection(at, closing_type.c_str());
      const GroupKind kind = Kind(at);
      if (kind == closing) return at;
      // The closing kind has returned already, so it cannot match here though it may be in the
      // list. A VERTEX, ATTRIB or SEQEND without an owner before it is not refused and counts as
      // an entity of its own.
      for (GroupKind misplaced : {GroupKind::kEndSec, GroupKind::kEndBlk, GroupKind::kBlock,
                                  GroupKind::kTable, GroupKind::kEndTab})
        if (kind == misplaced)
          Fail(View(at).SourceLine(), "expected an entity or 0/" + closing_type + ", found " + Shown(at));
      EntityRange entity{at, 0};
      const GroupKind follower = kind == GroupKind::kInsert     ? GroupKind::kAttrib
                                 : kind == GroupKind::kPolyline ? GroupKind::kVertex
                                                                : GroupKind::kNoType;
      if (follower != GroupKind::kNoType) {
        GroupIndex next = at + 1;
        while (next < Count() && Kind(next) == follower) ++next;
        if (next < Count() && Kind(next) == GroupKind::kSeqEnd) ++next;
        // SEQEND counts as a follower and may be absent: an INSERT at 20 with ATTRIBs at 21 and 22
        // and a SEQEND at 23 leaves next at 24 and gives 3 followers.
        entity.followers = next - at - 1;
      }
      entities.push_back(entity);
      at = entity.end();
    }
  }

  const Document& document_;
  const std::size_t last_line_;
  DrawingStructure result_;
};

}  // namespace

// The name must match exactly, case included. The pointer leads into `sections` and holds only
// while that vector is unchanged.
const SectionRange* DrawingStructure::FindSection(std::string_view name) const {
  for (const SectionRange& section : sections)
    if (section.name == name) return &section;
  return nullptr;
}

const TableRange* DrawingStructure::FindTable(std::string_view name) const {
  // Both names are upper-cased, so "Layer" finds LAYER.
  const std::string wanted = ToUpper(name);
  for (const TableRange& table : tables)
    if (ToUpper(table.name) == wanted) return &table;
  return nullptr;
}

DrawingStructure ReadStructure(const Document& document, std::size_t last_line) {
  return StructureReader(document, last_line).Read();
}

}  // namespace zav::dxf
