/*
 * Tests documents from bytes to bytes: damaged files must be refused with their place, sound ones
 * must come back identical, and edits must change the expected bytes and nothing else. The edit
 * tests parse a small drawing built in memory, edit it, and mostly compare the whole output with
 * the input after one passage was swapped, so a stray difference anywhere fails. The handles and
 * the seed of that drawing are the source of the numbers expected later. The last test works on
 * real files, because it is about a source that changes on disk.
 */
#include "dxf/document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "dxf/dxf_error.h"
#include "dxf/group_codes.h"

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
  // Lines count from 1; 0 stands for a refusal that concerns the file as a whole, such as a binary
  // one.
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
      {"drawing.dwg", 0, "a DWG drawing (AC1032), not DXF; save it as ASCII DXF"},
      {"empty.dxf", 1, "expected a group code, found an empty file"},
      {"carriage_returns_only.dxf", 1, "found lines that end in a carriage return only"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = kTestData / c.file;
    try {
      Document::Read(path);
      // Records the failure without leaving the test, so the remaining files are still tried.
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
    // Two tags make four lines, and the bad value "x" is the last of them, hence the 4 in the
    // message.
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
    // The search goes on behind the replacement. Otherwise turning "\n" into "\r\n" would find the
    // line feed it had just written, over and over.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
      text.replace(at, from.size(), to);
    return text;
  };
  // The passages replaced here must stand in sound.dxf exactly so: when one is not found, the text
  // comes back unchanged and the case only repeats the first.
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
    // Equal bytes alone would not show that the form was understood, since the source is copied
    // out as it is; the one entity must have been found too.
    ASSERT_EQ(document.Structure().entities.size(), 1u);
  }
}

}  // namespace
}  // namespace zav::dxf

namespace zav::dxf {
namespace {

// A drawing with a header, one attribute-bearing reference and a line, in the version given.
std::string SmallDrawing(const std::string& version, const std::string& line_end = "\n") {
  // The handles run from 1A to 1D and the seed is 30, well above them. The ATTRIB's code-1 value
  // is empty, so setting its text patches a value of no length. There is no $DWGCODEPAGE, so the
  // encoding follows from the version.
  std::string text =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n" + version +
      "\n  9\n$HANDSEED\n  5\n30\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nENTITIES\n"
      "  0\nINSERT\n  5\n1A\n  8\nLABELS\n 66\n1\n  2\nLABEL\n 10\n5.0\n 20\n6.0\n 30\n0.0\n"
      "  0\nATTRIB\n  5\n1B\n  8\nLABELS\n 10\n5.0\n 20\n6.0\n 30\n0.0\n 40\n0.25\n  1\n\n  2\nAREA\n"
      "  0\nSEQEND\n  5\n1C\n  8\nLABELS\n"
      "  0\nLINE\n  5\n1D\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n"
      "  0\nENDSEC\n  0\nEOF\n";
  if (line_end != "\n") {
    std::string converted;
    // Each line feed is exchanged for the given ending, those after empty values included.
    for (char c : text) converted += c == '\n' ? line_end : std::string(1, c);
    return converted;
  }
  return text;
}

// Gives the first group of the type. When there is none the failure is recorded and group 0
// returned, so the caller runs on with a wrong group.
GroupIndex GroupOf(const Document& document, std::string_view type) {
  for (GroupIndex group = 0; group < document.GroupCount(); ++group)
    if (document.View(group).Is(type)) return group;
  ADD_FAILURE() << "no " << type;
  return 0;
}

// A view of the group of type `type` and its tag of group code `code`.
struct TagAt {
  // The view points into the document's bytes, so the document must outlive it; the tag is an
  // index that means something only together with this view.
  GroupView group;
  TagIndex tag = 0;
  std::string_view Value() const { return group.Value(tag); }
};
TagAt TagOf(const Document& document, std::string_view type, int code) {
  for (GroupIndex group = 0; group < document.GroupCount(); ++group) {
    GroupView view = document.View(group);
    if (view.Is(type))
      if (auto tag = view.Find(code)) return {std::move(view), *tag};
  }
  ADD_FAILURE() << "no " << code << " in " << type;
  return {};
}

// Changes the first match only, so callers include enough of the neighbouring lines to hit the
// right tag. A passage that is missing is reported, and replace then throws std::out_of_range.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(DocumentEditTest, ChangedTextIsTheOnlyDifference) {
  // The same text takes one byte per character in AC1009 and UTF-8 in AC1032: "ö" is F6 in the
  // first and C3 B6 in the second. AC1015 has no byte for the omega here, so it is written as an
  // escape with its code point.
  const struct {
    const char* version;
    std::string text;
    // The literals are split before the final "e" because it is a hexadecimal digit and would be
    // read as part of the escape \xDF.
    std::string bytes;
  } cases[] = {
      {"AC1009", "F=12,50m² Größe", "F=12,50m\xB2 Gr\xF6\xDF""e"},
      {"AC1032", "F=12,50m² Größe", "F=12,50m\xC2\xB2 Gr\xC3\xB6\xC3\x9F""e"},
      {"AC1015", "Ω 1", "\\U+03A9 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string input = SmallDrawing(c.version);
    Document document = Document::Parse(input, "labels.dxf");
    const TagAt text = TagOf(document, "ATTRIB", 1);
    document.SetText(text.group, text.tag, c.text);
    const std::string output = document.Bytes();
    EXPECT_EQ(output, Replaced(input, "  1\n\n  2\nAREA", "  1\n" + c.bytes + "\n  2\nAREA"));
    Document reread = Document::Parse(output, "labels.dxf");
    // Reading the output again shows that the escape, too, decodes to the character that was set.
    EXPECT_EQ(reread.Encoding().Decode(TagOf(reread, "ATTRIB", 1).Value()), c.text);
  }
}

TEST(DocumentEditTest, ChangedValueKeepsCodeLineAndLineEnding) {
  const std::string input = SmallDrawing("AC1032", "\r\n");
  Document document = Document::Parse(input, "crlf.dxf");
  const TagAt text = TagOf(document, "ATTRIB", 1);
  document.SetText(text.group, text.tag, "7");
  // The empty value lies between two line endings, and both must survive around the 7. The code
  // line followed by an empty line is found only in the ATTRIB, as the $ACADVER value is not
  // empty.
  EXPECT_EQ(document.Bytes(), Replaced(input, "  1\r\n\r\n", "  1\r\n7\r\n"));
}

TEST(DocumentEditTest, InsertedGroupsTakeNewHandlesAndAdvanceTheSeed) {
  const std::string input = SmallDrawing("AC1032");
  Document document = Document::Parse(input, "copy.dxf");
  EXPECT_EQ(document.NextHandle(), 0x30u);
  GroupDraft copy = GroupDraft::CopyOf(document.View(GroupOf(document, "LINE")));
  ASSERT_EQ(copy.Type(), "LINE");
  // The copy still carries the LINE's handle 1D; written like that, the output would hold a handle
  // twice and be refused when read.
  copy.Set(5, HandleText(document.NextHandle()));
  // Giving out a handle does not move the counter by itself. This call does, and it also rewrites
  // $HANDSEED from 30 to 31.
  document.AdvanceHandleSeed(document.NextHandle() + 1);
  copy.SetEntityProperty(62, "1");
  // Position + 1 is the group after the LINE, here the ENDSEC, so the copy follows its original.
  document.InsertBefore(GroupOf(document, "LINE") + 1, {copy});
  EXPECT_EQ(document.NextHandle(), 0x31u);
  std::string expected = Replaced(input, "  5\n30\n", "  5\n31\n");
  // The colour tag 62 was set last but is expected among the common properties, after the layer
  // and before the first coordinate.
  expected = Replaced(expected, " 21\n1.0\n  0\nENDSEC",
                      " 21\n1.0\n  0\nLINE\n  5\n30\n  8\n0\n 62\n1\n 10\n0.0\n 20\n0.0\n"
                      " 11\n1.0\n 21\n1.0\n  0\nENDSEC");
  EXPECT_EQ(document.Bytes(), expected);
}

TEST(DocumentEditTest, AddedTagsFollowTheFilesStyle) {
  std::string input = SmallDrawing("AC1009", "\r\n");
  // Group codes without padding (no value of this drawing starts with a blank).
  for (std::size_t at = 0; (at = input.find("\n ", at)) != std::string::npos;) input.erase(at + 1, 1);
  // The loop sees blanks only behind a line feed, so the two at the very start of the file are
  // taken off separately.
  input.erase(0, 2);
  Document document = Document::Parse(input, "style.dxf");
  GroupDraft circle("CIRCLE");
  circle.Add(8, "0");
  circle.Add(40, "2.0");
  document.InsertBefore(GroupOf(document, "LINE"), {circle});
  // The new group must take both habits from the file: codes without padding and CRLF endings.
  EXPECT_NE(document.Bytes().find("\n0\r\nCIRCLE\r\n8\r\n0\r\n40\r\n2.0\r\n0\r\nLINE"),
            std::string::npos);
}

TEST(DocumentEditTest, ReplacedGroupIsWrittenInstead) {
  const std::string input = SmallDrawing("AC1032");
  Document document = Document::Parse(input, "scaled.dxf");
  GroupDraft insert = GroupDraft::CopyOf(document.View(GroupOf(document, "INSERT")));
  // The copy has no 41 yet; the expected output shows it placed right after the 30 named here.
  insert.Set(41, "2.0", 30);
  document.ReplaceGroup(GroupOf(document, "INSERT"), insert);
  EXPECT_EQ(document.Bytes(), Replaced(input, " 30\n0.0\n  0\nATTRIB", " 30\n0.0\n 41\n2.0\n  0\nATTRIB"));
}

TEST(DocumentEditTest, RevertGivesBackTheDrawingAsRead) {
  const std::string input = SmallDrawing("AC1032");
  Document document = Document::Parse(input, "revert.dxf");
  const TagAt text = TagOf(document, "ATTRIB", 1);
  document.SetText(text.group, text.tag, "first");
  // Two patches of one value, a seed patch, an insertion and a replacement at the same group:
  // every kind of edit is pending when RevertEdits is called.
  document.SetText(text.group, text.tag, "second");
  document.AdvanceHandleSeed(0x40);
  document.InsertBefore(GroupOf(document, "LINE"), {GroupDraft("POINT")});
  document.ReplaceGroup(GroupOf(document, "LINE"), GroupDraft("CIRCLE"));
  // Makes sure that there is something to revert, as the comparison below would also hold for
  // edits that did nothing.
  ASSERT_NE(document.Bytes(), input);
  document.RevertEdits();
  EXPECT_EQ(document.Bytes(), input);
  EXPECT_EQ(document.NextHandle(), 0x30u);
}

TEST(DocumentEditTest, NextHandleIsBeyondEveryHandleInUse) {
  std::string input = SmallDrawing("AC1032");
  // The seed 1B is already used by the ATTRIB, so the highest handle decides: 1D + 1 is 1E.
  Document stale = Document::Parse(Replaced(input, "  5\n30\n", "  5\n1B\n"), "stale.dxf");
  EXPECT_EQ(stale.NextHandle(), 0x1Eu);
  // Cut off before ENTITIES, the drawing has no $HANDSEED at all and gets the same 1E from its
  // handles.
  Document no_header = Document::Parse(input.substr(input.find("  0\nSECTION\n  2\nENTITIES")), "bare.dxf");
  EXPECT_EQ(no_header.NextHandle(), 0x1Eu);
  no_header.AdvanceHandleSeed(0x10);  // never backwards
  EXPECT_EQ(no_header.NextHandle(), 0x1Eu);
  no_header.AdvanceHandleSeed(0x40);
  EXPECT_EQ(no_header.NextHandle(), 0x40u);
  EXPECT_EQ(stale.FindByHandle(0x1B), GroupOf(stale, "ATTRIB"));
  EXPECT_EQ(stale.HandleOf(GroupOf(stale, "LINE")), 0x1Du);
  EXPECT_EQ(stale.FindByHandle(0x99), std::nullopt);
}

// The bytes a document writes are read from its file again: a file changed by someone else since
// it was read is refused instead of giving a mixture; one replaced by a save stays as it was read.
TEST(DocumentSaveTest, WritesOnlyFromTheFileAsItWasRead) {
  const fs::path directory = fs::temp_directory_path() / ("zav-document-" + std::to_string(::getpid()));
  fs::remove_all(directory);
  fs::create_directories(directory);
  const fs::path drawing = directory / "plan.dxf";
  const fs::path output = directory / "out.dxf";
  const std::string bytes = ReadBytes(kTestData / "sound.dxf");
  auto write = [](const fs::path& path, const std::string& contents) {
    // Truncates and rewrites the existing file in place, unlike Save, which puts a new file under
    // the old name.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
  };
  const struct {
    const char* name;
    std::string changed;  // written over the file after it was read
  } changes[] = {
      {"written over, same size", std::string(bytes.size(), 'x')},
      {"cut short", bytes.substr(0, bytes.size() / 2)},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    write(drawing, bytes);
    // Sets the file's time an hour back before it is read, so the write that follows gives it a
    // clearly different time even where the size stays the same.
    fs::last_write_time(drawing, fs::last_write_time(drawing) - std::chrono::hours(1));
    Document document = Document::Read(drawing);
    write(drawing, change.changed);
    try {
      document.Save(output);
      ADD_FAILURE() << "saved from a changed file";
    } catch (const DxfError& error) {
      // The error names the drawing that was read, not the output that was being saved.
      EXPECT_EQ(error.File(), drawing.string());
      EXPECT_NE(error.What().find("found it changed on disk"), std::string::npos) << error.what();
    }
    // The exception comes before the rename, so the output's name never appears.
    EXPECT_FALSE(fs::exists(output));
  }
  write(drawing, bytes);
  Document document = Document::Read(drawing);
  const TagAt text = TagOf(document, "LINE", 8);
  document.SetText(text.group, text.tag, "MOVED");
  document.Save(drawing);
  document.Save(drawing);  // the file read is still the one read, not the one saved
  // "MOVED" is four bytes longer than "0", so everything behind it is shifted in the saved file.
  // Had the second save taken its bytes from there, the offsets noted at reading would no longer
  // fit and the result would differ.
  EXPECT_EQ(ReadBytes(drawing), Replaced(bytes, "  8\n0\n", "  8\nMOVED\n"));
  fs::remove_all(directory);
}

}  // namespace
}  // namespace zav::dxf
