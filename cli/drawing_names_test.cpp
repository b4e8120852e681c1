/*
 * Checks the messages of MissingNames, and the tags and reference counts of a block, on small
 * drawings built in memory. The fixture's drawing satisfies the names from Parameters(); each case
 * changes some of them and lists the exact messages expected. A separate test uses a drawing of
 * its own with one enormous layer name.
 */
#include "cli/drawing_names.h"

#include <gtest/gtest.h>

#include "embedded/builder.h"

namespace zav::cli {
namespace {

class DrawingNamesTest : public ::testing::Test {
 protected:
  DrawingNamesTest() : build_(drawing_) {
    build_.Rectangle("Flurst\xC3\xBC" "cke", 0, 0, 10, 10);
    build_.Rectangle("GEBAEUDE", 2, 2, 4, 4);
    build_.LabelBlock("PARZ_LABEL", {"FLAECHE", "NR"});
    build_.Insert("BESCHRIFTUNG", "PARZ_LABEL", {5, 5, 0});
    // Gives STRASSE two lines and nothing else: the layer is found, yet holds no outline, and its
    // content reads "2 LINE".
    build_.Line("STRASSE", {0, 0, 0}, {1, 1, 0});
    build_.Line("STRASSE", {0, 1, 0}, {1, 1, 0});
  }

  // Names that all occur in the drawing, so a case's messages come from its own change alone.
  static RunParameters Parameters() {
    RunParameters p;
    p.PolygonLayer = "Flurst\xC3\xBC" "cke";
    p.PolygonLayerAbzugsflaechen = "GEBAEUDE";
    p.BlName = "PARZ_LABEL";
    p.AttTagString = "FLAECHE";
    return p;
  }

  // Must stay declared before build_, which is constructed from it: members are initialised in the
  // order of their declaration.
  embedded::Drawing drawing_;
  embedded::DrawingBuilder build_;
};

TEST_F(DrawingNamesTest, ReportsEachNameThatMatchesNothing) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas capture nothing.
    void (*change)(RunParameters&);
    std::vector<std::string> messages;
  } cases[] = {
      {"all found", [](RunParameters&) {}, {}},
      {"other letter case and wildcards",
       [](RunParameters& p) {
         // The capital U umlaut (C3 9C) has to match the small one (C3 BC) in the drawing, so
         // folding letter case must reach beyond ASCII.
         p.PolygonLayer = "FLURST\xC3\x9C" "CKE";
         p.BlName = "parz_*";
         p.AttTagString = "flaeche";
       },
       {}},
      {"no deduction layer given", [](RunParameters& p) { p.PolygonLayerAbzugsflaechen = ""; }, {}},
      {"outline layer mistyped", [](RunParameters& p) { p.PolygonLayer = "Flurstuecke"; },
       {"outline layer \"Flurstuecke\" is not in the drawing; did you mean \"Flurst\xC3\xBC" "cke\"?"}},
      {"deduction layer unknown and nothing near", [](RunParameters& p) { p.PolygonLayerAbzugsflaechen = "XYZ"; },
       {"deduction layer \"XYZ\" is not in the drawing; it has \"0\", \"Flurst\xC3\xBC" "cke\", \"GEBAEUDE\", "
        "\"BESCHRIFTUNG\", \"STRASSE\""}},
      {"outline layer without lightweight polylines", [](RunParameters& p) { p.PolygonLayer = "STRASSE"; },
       {"outline layer \"STRASSE\" holds no lightweight polyline (LWPOLYLINE), only 2 LINE; old-style polylines "
        "(3D, meshes, fitted, or any in R13 and later) are not outlines"}},
      {"block and tag: the tag is not looked for without a block",
       [](RunParameters& p) {
         // Two letters swapped, close enough for a suggestion. The tag "X" is wrong as well, but
         // brings no message of its own.
         p.BlName = "PARZ_LABLE";
         p.AttTagString = "X";
       },
       {"block \"PARZ_LABLE\" is not in the drawing; did you mean \"PARZ_LABEL\"?"}},
      {"tag of another block", [](RunParameters& p) { p.AttTagString = "FLACHE"; },
       {"attribute tag \"FLACHE\" is not in the drawing; did you mean \"FLAECHE\"? (block \"PARZ_LABEL\")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh set for each case, so that no change carries over to the next.
    RunParameters p = Parameters();
    c.change(p);
    EXPECT_EQ(MissingNames(drawing_, p), c.messages);
  }
}

// A name of megabytes (a layer of the drawing, or a name typed) is shown shortened, and finding the
// near names does not measure it letter by letter.
TEST(DrawingNamesLongTest, LongNamesAreShortenedInTheMessage) {
  embedded::Drawing drawing;
  embedded::DrawingBuilder build(drawing);
  // Ten million letters: measuring its distance to "LAYER" letter by letter would make the test
  // noticeably slow.
  const std::string long_name(10'000'000, 'L');
  build.Rectangle(long_name, 0, 0, 10, 10);
  RunParameters p;
  p.PolygonLayer = "LAYER";
  p.BlName = "B";
  p.AttTagString = "T";
  const std::vector<std::string> messages = MissingNames(drawing, p);
  ASSERT_FALSE(messages.empty());
  // Only the first message is compared, as the block name adds its own. Layer "0" is listed
  // although the test never makes it, and the long name keeps 80 letters, followed by its full
  // size in bytes.
  EXPECT_EQ(messages[0], "outline layer \"LAYER\" is not in the drawing; it has \"0\", \"" + std::string(80, 'L') +
                             "... (10000000 bytes)\"");
}

TEST_F(DrawingNamesTest, TagsAndReferenceCountsOfABlock) {
  embedded::BlockId block = *drawing_.FindBlock("PARZ_LABEL");
  EXPECT_EQ(BlockTags(drawing_, block), (std::vector<std::string>{"FLAECHE", "NR"}));
  build_.Insert("BESCHRIFTUNG", "PARZ_LABEL", {6, 6, 0});
  // One reference from the fixture and the one just inserted.
  EXPECT_EQ(ReferenceCounts(drawing_).at(block), 2u);
}

}  // namespace
}  // namespace zav::cli
