/*
 * Checks which points ParsePointText reads from well-formed and irregular texts, and how much room
 * it reserves for them.
 */
#include "geometry/point_text.h"

#include <string>

#include <gtest/gtest.h>

namespace zav {
namespace {

// In ";1;2;3;" the first semicolon is skipped and the other three separate four parts, the last
// one empty, hence two points. A lone ";" leaves a single part, which has no partner and gives no
// point.
TEST(PointText, PartsBetweenSemicolonsReadInPairs) {
  struct Case {
    const char* name;
    std::string text;
    VertexList points;
  } cases[] = {
      {"rtos texts", ";3674.8509448128930473;-17.0419665268014300", {3674.850944812893, -17.04196652680143, 0}},
      {"no part", ";", {}},
      {"empty parts read 0", ";;", {0, 0, 0}},
      {"a trailing separator pairs the last number with 0", ";1;2;3;", {1, 2, 0, 3, 0, 0}},
      {"a number followed by other characters is read as LeadingNumber reads it", ";1e2;2 5;x;-.5",
       {100, 25, 0, 0, -0.5, 0}},
      {"blanks before a number", "; 7;\t8", {7, 8, 0}},
      {"many points", ";" + std::string("1.5;2.25;") + "1.5;2.25;1.5;2.25;1.5;2.25",
       {1.5, 2.25, 0, 1.5, 2.25, 0, 1.5, 2.25, 0, 1.5, 2.25, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VertexList points = ParsePointText(c.text);
    EXPECT_EQ(points, c.points);
    // Counted ahead: room for all at once, less than a step of 8 KB more.
    EXPECT_LT(points.capacity() - points.size(), 8 * 1024 / sizeof(double));
  }
}

}  // namespace
}  // namespace zav
