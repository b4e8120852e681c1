#include "dxf/document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dxf/dxf_error.h"

namespace zav::dxf {
namespace {

namespace fs = std::filesystem;

const fs::path kTestData = fs::path(ZAV_SOURCE_DIR) / "dxf" / "testdata";

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct DamageCase {
  const char* file;
  std::size_t line;
  const char* expected;  // a part of what the message says was expected
};

// One small file per kind of damage: each is refused, naming the file and the line.
TEST(DocumentReadTest, RefusesDamagedFilesNamingTheLine) {
  const DamageCase cases[] = {
      {"truncated.dxf", 10, "expected the value of group code 10, found the end of the file"},
      {"code_not_a_number.dxf", 7, "expected a group code (an integer), found \"XX\""},
      {"code_out_of_range.dxf", 7, "expected a group code between 0 and 1071, found \"1200\""},
      {"real_not_a_number.dxf", 10, "expected a real number for group code 10, found \"1,5\""},
      {"integer_too_large.dxf", 10, "expected a 16-bit integer for group code 62, found \"99999\""},
      {"missing_endsec.dxf", 9, "expected 0/ENDSEC before 0/SECTION"},
      {"missing_eof.dxf", 10, "expected 0/EOF, found the end of the file"},
      {"duplicate_handles.dxf", 11, "expected a unique handle, found handle 1A again (first at line 5)"},
      {"handle_not_hexadecimal.dxf", 8, "expected a hexadecimal handle, found \"G7\""},
      {"tag_outside_section.dxf", 7, "found group code 8 outside any section"},
      {"entity_outside_section.dxf", 1, "expected 0/SECTION or 0/EOF, found 0/LINE"},
      {"record_outside_table.dxf", 5, "expected 0/TABLE or 0/ENDSEC, found 0/LAYER"},
      {"missing_endtab.dxf", 13, "expected 0/ENDTAB before 0/ENDSEC"},
      {"block_without_name.dxf", 5, "expected 2/<block name> in 0/BLOCK"},
      {"missing_endblk.dxf", 13, "expected an entity or 0/ENDBLK, found 0/ENDSEC"},
      {"section_without_name.dxf", 1, "expected 2/<section name> in 0/SECTION"},
      {"binary.dxf", 0, "binary DXF is not supported; save the drawing as ASCII DXF"},
      {"empty.dxf", 1, "expected a group code, found an empty file"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = kTestData / c.file;
    try {
      Document::Read(path);
      ADD_FAILURE() << "read without complaint";
    } catch (const DxfError& error) {
      EXPECT_EQ(error.File(), path.string());
      EXPECT_EQ(error.Line(), c.line) << error.what();
      EXPECT_NE(error.What().find(c.expected), std::string::npos) << error.what();
    }
  }
}

TEST(DocumentReadTest, MessageReadsFileLineWhat) {
  try {
    Document::Parse("  0\nSECTION\n 10\nx\n", "plan.dxf");
    FAIL();
  } catch (const DxfError& error) {
    EXPECT_STREQ(error.what(), "plan.dxf:4: expected a real number for group code 10, found \"x\"");
  }
}

TEST(DocumentReadTest, UnreadableFileIsRefused) {
  EXPECT_THROW(Document::Read(kTestData / "no-such-file.dxf"), DxfError);
}

// Forms of a sound file that writers produce and that must come back byte for byte.
TEST(DocumentReadTest, ToleratedFormsRoundTrip) {
  const std::string base = ReadBytes(kTestData / "sound.dxf");
  auto replace_all = [](std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
      text.replace(at, from.size(), to);
    return text;
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"as written", base},
      {"CRLF line endings", replace_all(base, "\n", "\r\n")},
      {"codes not padded", replace_all(replace_all(base, "  0\n", "0\n"), " 10\n", "10\n")},
      {"byte-order mark", "\xEF\xBB\xBF" + base},
      {"bytes after EOF", base + "trailing\r\n\x1A garbage"},
      {"no line ending after EOF", base.substr(0, base.size() - 1)},
      {"comments before the first section", "999\nmade by hand\n" + base},
      {"blanks and tabs around numbers", replace_all(base, " 10\n0.0\n", " 10\n\t 0.0  \n")},
      {"empty handle", replace_all(base, "  5\n1A\n", "  5\n\n")},
      {"no handles at all", replace_all(base, "  5\n1A\n", "")},
      {"no header", base.substr(base.find("  0\nSECTION\n  2\nENTITIES"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document document = Document::Parse(c.bytes, "tolerated.dxf");
    EXPECT_TRUE(document.Bytes() == c.bytes);
    ASSERT_EQ(document.Structure().entities.size(), 1u);
  }
}

}  // namespace
}  // namespace zav::dxf
