#include "dxf/structure.h"

#include "common/text.h"
#include "dxf/dxf_error.h"

namespace zav::dxf {
namespace {

class StructureReader {
 public:
  StructureReader(const TagList& tags, const std::vector<Group>& groups,
                  const std::string& file_name)
      : tags_(tags), groups_(groups), file_name_(file_name) {}

  DrawingStructure Read() {
    GroupIndex at = 0;
    if (at < Count() && View(at).Type().empty()) {
      CheckOnlyComments(View(at), View(at).Range().first);
      ++at;
    }
    while (true) {
      if (at == Count()) Fail(LastLine(), "expected 0/EOF, found the end of the file");
      GroupView group = View(at);
      if (group.Is("EOF")) break;
      if (!group.Is("SECTION"))
        Fail(group.SourceLine(), "expected 0/SECTION or 0/EOF, found " + Shown(group));
      at = ReadSection(at);
    }
    result_.end_of_file = at;
    return std::move(result_);
  }

 private:
  GroupIndex Count() const { return static_cast<GroupIndex>(groups_.size()); }
  GroupView View(GroupIndex index) const { return GroupView(tags_, groups_[index]); }
  std::size_t LastLine() const {
    return tags_.size() == 0 ? 1 : tags_.SourceLine(static_cast<TagIndex>(tags_.size() - 1)) + 1;
  }

  static std::string Shown(const GroupView& group) { return "0/" + std::string(group.Type()); }

  [[noreturn]] void Fail(std::size_t line, std::string what) const {
    throw DxfError(file_name_, line, std::move(what));
  }

  // The name a SECTION, TABLE or BLOCK group gives itself with group code 2.
  std::string NameOf(const GroupView& group, const char* expected) const {
    auto name = group.FindValue(2);
    if (!name) Fail(group.SourceLine(), std::string("expected 2/") + expected + " in " + Shown(group));
    return std::string(*name);
  }

  // Checks that group `at` may stand inside an open section (or table, or block).
  void CheckInsideSection(GroupIndex at, const char* closing) const {
    if (at == Count())
      Fail(LastLine(), std::string("expected 0/") + closing + ", found the end of the file");
    GroupView group = View(at);
    if (group.Is("SECTION") || group.Is("EOF"))
      Fail(group.SourceLine(), std::string("expected 0/") + closing + " before " + Shown(group));
  }

  // Marker groups carry nothing but comments after their code-0 tag (and the section's name).
  void CheckOnlyComments(const GroupView& group, TagIndex from) const {
    for (TagIndex tag = from; tag < group.Range().end(); ++tag)
      if (tags_.Code(tag) != 999)
        Fail(tags_.SourceLine(tag), "expected 0/SECTION or 0/EOF, found group code " +
                                        std::to_string(tags_.Code(tag)) + " outside any section");
  }

  GroupIndex ReadSection(GroupIndex at) {
    SectionRange section{NameOf(View(at), "<section name>"), at, 0};
    if (section.name == "TABLES" || section.name == "BLOCKS" || section.name == "ENTITIES" ||
        section.name == "OBJECTS")
      CheckOnlyComments(View(at), View(at).Range().first + 2);
    GroupIndex next = at + 1;
    if (section.name == "TABLES") next = ReadTables(next);
    else if (section.name == "BLOCKS") next = ReadBlocks(next);
    else if (section.name == "ENTITIES") next = ReadEntities(next, "ENDSEC", result_.entities);
    else next = ReadOtherSection(next, section.name == "OBJECTS");
    section.end_marker = next;
    CheckOnlyComments(View(next), View(next).Range().first + 1);
    result_.sections.push_back(std::move(section));
    return next + 1;
  }

  GroupIndex ReadOtherSection(GroupIndex at, bool objects) {
    for (;; ++at) {
      CheckInsideSection(at, "ENDSEC");
      if (View(at).Is("ENDSEC")) return at;
      if (objects) result_.objects.push_back(at);
    }
  }

  GroupIndex ReadTables(GroupIndex at) {
    for (;;) {
      CheckInsideSection(at, "ENDSEC");
      GroupView group = View(at);
      if (group.Is("ENDSEC")) return at;
      if (!group.Is("TABLE"))
        Fail(group.SourceLine(), "expected 0/TABLE or 0/ENDSEC, found " + Shown(group));
      TableRange table{NameOf(group, "<table name>"), at, {}, 0};
      for (++at;; ++at) {
        CheckInsideSection(at, "ENDTAB");
        GroupView record = View(at);
        if (record.Is("ENDTAB")) break;
        if (record.Is("TABLE") || record.Is("ENDSEC"))
          Fail(record.SourceLine(), "expected 0/ENDTAB before " + Shown(record));
        table.records.push_back(at);
      }
      table.end_marker = at++;
      result_.tables.push_back(std::move(table));
    }
  }

  GroupIndex ReadBlocks(GroupIndex at) {
    for (;;) {
      CheckInsideSection(at, "ENDSEC");
      GroupView group = View(at);
      if (group.Is("ENDSEC")) return at;
      if (!group.Is("BLOCK"))
        Fail(group.SourceLine(), "expected 0/BLOCK or 0/ENDSEC, found " + Shown(group));
      NameOf(group, "<block name>");
      BlockRange block{at, {}, 0};
      at = ReadEntities(at + 1, "ENDBLK", block.entities);
      block.end_marker = at++;
      result_.blocks.push_back(std::move(block));
    }
  }

  // Entities up to the closing group, which is returned.
  GroupIndex ReadEntities(GroupIndex at, const char* closing, std::vector<EntityRange>& entities) {
    for (;;) {
      CheckInsideSection(at, closing);
      GroupView group = View(at);
      if (group.Is(closing)) return at;
      for (const char* misplaced : {"ENDSEC", "ENDBLK", "BLOCK", "TABLE", "ENDTAB"})
        if (group.Is(misplaced))
          Fail(group.SourceLine(), std::string("expected an entity or 0/") + closing +
                                       ", found " + Shown(group));
      EntityRange entity{at, 0};
      const char* follower = group.Is("INSERT") ? "ATTRIB" : group.Is("POLYLINE") ? "VERTEX" : nullptr;
      if (follower) {
        GroupIndex next = at + 1;
        while (next < Count() && View(next).Is(follower)) ++next;
        if (next < Count() && View(next).Is("SEQEND")) ++next;
        entity.followers = next - at - 1;
      }
      entities.push_back(entity);
      at = entity.end();
    }
  }

  const TagList& tags_;
  const std::vector<Group>& groups_;
  const std::string& file_name_;
  DrawingStructure result_;
};

}  // namespace

const SectionRange* DrawingStructure::FindSection(std::string_view name) const {
  for (const SectionRange& section : sections)
    if (section.name == name) return &section;
  return nullptr;
}

const TableRange* DrawingStructure::FindTable(std::string_view name) const {
  const std::string wanted = ToUpper(name);
  for (const TableRange& table : tables)
    if (ToUpper(table.name) == wanted) return &table;
  return nullptr;
}

DrawingStructure ReadStructure(const TagList& tags, const std::vector<Group>& groups,
                               const std::string& file_name) {
  return StructureReader(tags, groups, file_name).Read();
}

}  // namespace zav::dxf
