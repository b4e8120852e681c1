#include "dxf/tag_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "dxf/document.h"
#include "dxf/dxf_error.h"
#include "dxf/group_codes.h"

namespace zav::dxf {
namespace {

// A drawing of some ten megabytes, large enough to be read in parts: `lines` LINE entities with
// handles 100, 101, ... (hexadecimal), each twelve lines long; `tail` follows the EOF tag.
constexpr std::size_t kEntities = 150000;

struct LargeDrawing {
  std::string bytes;
  std::size_t first_entity_line = 0;
};

LargeDrawing Large(std::size_t lines, const std::string& tail = "") {
  LargeDrawing drawing;
  drawing.bytes = "  0\nSECTION\n  2\nHEADER\n  9\n$HANDSEED\n  5\n100\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
  drawing.first_entity_line = 15;
  for (std::size_t i = 0; i < lines; ++i) {
    drawing.bytes += "  0\nLINE\n  5\n" + HandleText(0x100 + i) + "\n  8\nPARCELS\n 10\n" + std::to_string(i) +
                     ".25\n 20\n-17.5\n 11\n1e+3\n";
  }
  drawing.bytes += "  0\nENDSEC\n  0\nEOF\n" + tail;
  return drawing;
}

// The line of tag `tag` (0: the code-0 tag) of entity `entity`.
std::size_t LineOf(const LargeDrawing& drawing, std::size_t entity, std::size_t tag) {
  return drawing.first_entity_line + 12 * entity + 2 * tag;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// However a large file is cut into parts, the document is the one a single reading gives.
TEST(LargeFileTest, ReadInPartsGivesTheWholeDrawing) {
  const struct {
    const char* name;
    std::string tail;
  } cases[] = {
      {"nothing after EOF", ""},
      // Parts that begin after the end-of-file tag count for nothing.
      {"entities after EOF", std::string(Large(kEntities / 2).bytes.substr(60))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LargeDrawing drawing = Large(kEntities, c.tail);
    ASSERT_GT(drawing.bytes.size(), 8u << 20);
    Document document = Document::Parse(drawing.bytes, "large.dxf");
    EXPECT_TRUE(document.Bytes() == drawing.bytes);
    ASSERT_EQ(document.Structure().entities.size(), kEntities);
    EXPECT_EQ(document.GroupCount(), kEntities + 5);
    EXPECT_EQ(document.NextHandle(), 0x100u + kEntities);
    for (std::size_t entity : {std::size_t{0}, kEntities / 2 - 1, kEntities / 2, kEntities - 1}) {
      const GroupIndex group = document.Structure().entities[entity].group;
      EXPECT_EQ(document.FindByHandle(0x100 + entity), group);
      const GroupView view = document.View(group);
      EXPECT_EQ(view.FindValue(10), std::to_string(entity) + ".25");
      EXPECT_EQ(view.SourceLine(), LineOf(drawing, entity, 0));
    }
  }
}

// Damage far into a large file is named at its line, as when the file is read in one go.
TEST(LargeFileTest, DamageInALaterPartNamesItsLine) {
  const LargeDrawing drawing = Large(kEntities);
  const std::size_t damaged = kEntities - 20000;
  const std::string entity = "\n  5\n" + HandleText(0x100 + damaged) + "\n";
  const struct {
    const char* name;
    std::string bytes;
    std::size_t line;
    const char* expected;
  } cases[] = {
      {"a real that is none", Replaced(drawing.bytes, "\n 10\n130000.25\n", "\n 10\n130000,25\n"),
       LineOf(drawing, damaged, 3) + 1, "expected a real number for group code 10, found \"130000,25\""},
      // A value "0" followed by a name: what a tag beginning a part looks like.
      {"a name where a group code belongs",
       Replaced(drawing.bytes, entity + "  8\nPARCELS\n", entity + "  8\n  0\nPARCELS\n"),
       LineOf(drawing, damaged, 2) + 2, "expected a group code (an integer), found \"PARCELS\""},
      {"a repeated handle", Replaced(drawing.bytes, entity, "\n  5\n" + HandleText(0x100 + 7) + "\n"),
       LineOf(drawing, damaged, 0), "expected a unique handle, found handle 107 again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Document::Parse(c.bytes, "large.dxf");
      ADD_FAILURE() << "read without complaint";
    } catch (const DxfError& error) {
      EXPECT_EQ(error.Line(), c.line) << error.what();
      EXPECT_NE(error.What().find(c.expected), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace zav::dxf
