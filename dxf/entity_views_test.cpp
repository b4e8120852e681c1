/*
 * Checks the typed views on small drawings written out as text. Each test wraps entity tags in a
 * minimal file, parses it, takes the first entity's group and compares the fields read from it.
 * The last test goes the other way: it edits one value and compares the bytes of the whole
 * document.
 */
#include "dxf/entity_views.h"

#include <gtest/gtest.h>

#include "dxf/document.h"

namespace zav::dxf {
namespace {

// A drawing whose ENTITIES section holds the given entity tags.
Document WithEntity(const std::string& tags) {
  // The tags must end with a newline, because the ENDSEC pair follows them directly.
  return Document::Parse("  0\nSECTION\n  2\nENTITIES\n" + tags + "  0\nENDSEC\n  0\nEOF\n", "view.dxf");
}

GroupView FirstEntity(const Document& document) {
  return document.View(document.Structure().entities.at(0).group);
}

// Numbers inside application data, extension data or an embedded object belong to them, not
// to the entity.
TEST(EntityViewsTest, ApplicationExtensionAndEmbeddedDataAreNotTheEntitys) {
  // The 330 inside the braces comes before the real owner, so a walk that entered the braces would
  // report 99 instead of 1F. The vertical justification is 2 because an ATTRIB takes it from 74.
  Document attribute = WithEntity(
      "  0\nATTRIB\n  5\n2A\n102\n{ACAD_REACTORS\n330\n99\n102\n}\n330\n1F\n100\nAcDbEntity\n  8\nL\n"
      "100\nAcDbText\n 10\n1.5\n 20\n2.5\n 30\n0.0\n 40\n0.2\n  1\nshown\n100\nAcDbAttribute\n  2\nTAG\n 74\n2\n"
      "101\nEmbedded Object\n 10\n9.0\n  1\nembedded\n 40\n9.0\n1001\nAPP\n1000\nx\n");
  const GroupView view = FirstEntity(attribute);
  const CommonFields common = ReadCommon(view);
  EXPECT_EQ(common.owner, "1F");
  EXPECT_EQ(common.layer, "L");
  const TextFields text = ReadText(view);
  EXPECT_EQ(text.text, "shown");
  EXPECT_EQ(text.tag, "TAG");
  EXPECT_EQ(text.position, (Point3d{1.5, 2.5, 0}));
  EXPECT_EQ(text.height, 0.2);
  EXPECT_EQ(text.vertical, 2);
}

TEST(EntityViewsTest, MissingTagsGiveTheFormatsDefaults) {
  Document insert = WithEntity("  0\nINSERT\n  8\n0\n  2\nB\n 10\n1.0\n 20\n2.0\n");
  const InsertFields fields = ReadInsert(FirstEntity(insert));
  EXPECT_EQ(fields.insertion, (Point3d{1, 2, 0}));
  EXPECT_EQ(fields.scale, (Point3d{1, 1, 1}));
  EXPECT_EQ(fields.rotation, 0);
  EXPECT_EQ(fields.normal, kDefaultNormal);
  const CommonFields common = ReadCommon(FirstEntity(insert));
  EXPECT_FALSE(common.color);
  EXPECT_FALSE(common.paper_space);

  // Both 73 and 74 are present with different values, so reading the wrong one would give 1. There
  // are no subclass markers, so ReadCommon walks on to the 67.
  Document text = WithEntity("  0\nTEXT\n  8\n0\n 67\n1\n  1\nx\n 72\n1\n 73\n3\n 74\n1\n");
  EXPECT_EQ(ReadText(FirstEntity(text)).vertical, 3);  // TEXT keeps it in 73
  EXPECT_EQ(ReadText(FirstEntity(text)).width_factor, 1);
  EXPECT_TRUE(ReadCommon(FirstEntity(text)).paper_space);
}

// The second vertex has no 42 and must keep bulge 0, while the third gets its own -1. The 40 and
// 41 between them are passed over.
TEST(EntityViewsTest, LightweightPolylineVerticesWithBulges) {
  Document polyline = WithEntity(
      "  0\nLWPOLYLINE\n  8\n0\n 90\n3\n 70\n1\n 38\n4.5\n 10\n0.0\n 20\n0.0\n 42\n0.5\n"
      " 10\n 10.0\n 20\n0.0\n 40\n1.0\n 41\n1.0\n 10\n10.0\n 20\n8.0\n 42\n-1.0\n"
      "210\n0.0\n220\n0.0\n230\n-1.0\n");
  const LwPolylineFields fields = ReadLwPolyline(FirstEntity(polyline));
  // Stops the test here on a wrong count, since the lines below index up to vertices[2].
  ASSERT_EQ(fields.vertices.size(), 3u);
  EXPECT_EQ(fields.vertices[0].bulge, 0.5);
  EXPECT_EQ(fields.vertices[1].x, 10);
  EXPECT_EQ(fields.vertices[1].bulge, 0);
  EXPECT_EQ(fields.vertices[2].bulge, -1);
  EXPECT_TRUE(fields.Closed());
  EXPECT_EQ(fields.elevation, 4.5);
  EXPECT_EQ(fields.normal, (Point3d{0, 0, -1}));
}

// The elevation of an old-style polyline: the z of its point, or the 38 of older releases.
TEST(EntityViewsTest, OldStylePolylineElevation) {
  // In the third case the 38 stands first, which shows that the choice goes by code and not by tag
  // order.
  const struct {
    const char* name;
    const char* tags;
    double elevation;
  } cases[] = {
      {"z of the point", " 10\n0.0\n 20\n0.0\n 30\n2.5\n", 2.5},
      {"38 without a z", " 38\n4.0\n", 4.0},
      {"the z wins over 38", " 38\n4.0\n 10\n0.0\n 20\n0.0\n 30\n2.5\n", 2.5},
      {"neither", " 70\n1\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document polyline = WithEntity(std::string("  0\nPOLYLINE\n  8\n0\n 66\n1\n") + c.tags + "  0\nSEQEND\n");
    EXPECT_EQ(ReadPolyline(FirstEntity(polyline)).elevation, c.elevation);
  }
}

// A replaced group keeps everything of the original that was not changed, in its order.
TEST(EntityViewsTest, UnknownContentSurvivesAnEdit) {
  // Mixes a braced group, a 999 comment, an unfamiliar subclass and extension data around the one
  // value to be changed.
  const std::string entity =
      "  0\nACME_WIDGET\n  5\n2B\n102\n{ACME\n  1\nprivate\n102\n}\n100\nAcDbEntity\n  8\n0\n"
      "999\na comment\n100\nAcmeWidget\n 10\n1.0\n 20\n2.0\n 41\n7.0\n1001\nACME\n1040\n3.0\n";
  Document document = WithEntity(entity);
  GroupDraft draft = GroupDraft::CopyOf(FirstEntity(document));
  draft.Set(41, "8.0");
  document.ReplaceGroup(document.Structure().entities[0].group, draft);
  std::string expected = "  0\nSECTION\n  2\nENTITIES\n" + entity + "  0\nENDSEC\n  0\nEOF\n";
  // The expected bytes come from the input string, not from the document. The count 7 covers a
  // space, "41", the newline and "7.0".
  expected.replace(expected.find(" 41\n7.0"), 7, " 41\n8.0");
  EXPECT_EQ(document.Bytes(), expected);
}

}  // namespace
}  // namespace zav::dxf
