// The structure of a drawing's groups: sections, the tables with their records, the block
// definitions with their entities, the entities with their followers (a block reference's
// attributes, an old-style polyline's vertices, the closing SEQEND) and the objects.
// Everything is an index into the group list; nothing is copied.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dxf/groups.h"

namespace zav::dxf {

// An entity and the groups that belong to it, which follow it directly.
struct EntityRange {
  GroupIndex group = 0;
  uint32_t followers = 0;
  GroupIndex end() const { return group + 1 + followers; }
};

struct SectionRange {
  std::string name;       // "HEADER", "ENTITIES", ...
  GroupIndex begin = 0;   // the 0/SECTION group (for HEADER it holds the variables)
  GroupIndex end_marker = 0;  // the 0/ENDSEC group
};

struct TableRange {
  std::string name;  // "LAYER", "UCS", ...
  GroupIndex head = 0;
  std::vector<GroupIndex> records;
  GroupIndex end_marker = 0;  // 0/ENDTAB
};

struct BlockRange {
  GroupIndex head = 0;  // 0/BLOCK
  std::vector<EntityRange> entities;
  GroupIndex end_marker = 0;  // 0/ENDBLK
};

struct DrawingStructure {
  std::vector<SectionRange> sections;  // in file order
  std::vector<TableRange> tables;
  std::vector<BlockRange> blocks;
  std::vector<EntityRange> entities;   // of the ENTITIES section
  std::vector<GroupIndex> objects;     // of the OBJECTS section
  GroupIndex end_of_file = 0;

  const SectionRange* FindSection(std::string_view name) const;
  const TableRange* FindTable(std::string_view name) const;  // letter case aside
};

class Document;

// Throws DxfError naming the document's file and the line where the structure breaks: a tag
// outside any section, a section, table or block that is not closed, a table or block without
// its name, a record outside a table, a missing end-of-file tag. `last_line` is the file's last
// line of tags.
DrawingStructure ReadStructure(const Document& document, std::size_t last_line);

}  // namespace zav::dxf
