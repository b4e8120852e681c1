#include "common/text.h"

#include <cmath>

#include <gtest/gtest.h>

namespace zav {
namespace {

TEST(GetToken, CutsAtEveryDelimiter) {
  struct Case {
    const char* text;
    int index;
    const char* delimiter;
    const char* expected;
  } cases[] = {
      {"a,b,,c", 0, ",", "a"},   {"a,b,,c", 2, ",", ""},   {"a,b,,c", 3, ",", "c"},
      {"a,b,,c", -1, ",", "c"},  {"a,b,,c", 4, ",", ""},   {"a,b,,c", -2, ",", ""},
      {"abc", 0, "", ""},        {"", 0, ",", ""},         {"START_DLG|x", 0, "|", "START_DLG"},
      {"|START_DLG|", 0, "|", ""}, {"a<>b<>c", 1, "<>", "b"}, {"abc", 0, ",", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.index));
    EXPECT_EQ(GetToken(c.text, c.index, c.delimiter), c.expected);
  }
}

TEST(LeadingNumber, ReadsTheNumberATextBeginsWith) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"0,10", 0},     {"0.10", 0.1},   {"1234,5", 1234}, {"  12 3", 123},  {"\t-2.5x", -2.5},
      {"", 0},         {"abc", 0},      {",5", 0},        {".5", 0.5},      {"1e3", 1000},
      {"1e", 1},       {"-", 0},        {"2.5.1", 2.5},   {"+7", 7},        {"\n3", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.expected);
  }
}

// Numbers beyond the range of a double: too small reads as zero, too large as infinity, each
// with its sign, whatever the digits and the exponent say together.
TEST(LeadingNumber, BeyondTheRangeOfADouble) {
  const std::string zeros(400, '0');
  struct Case {
    std::string text;
    double expected;
  } cases[] = {
      {"0." + zeros + "1", 0.0},          {"-0." + zeros + "1", -0.0},      {"1" + zeros, HUGE_VAL},
      {"-1" + zeros + ".5", -HUGE_VAL},   {"1e-400", 0.0},                  {"-1e-400", -0.0},
      {"1e400", HUGE_VAL},                {"1" + zeros + "e-50", HUGE_VAL}, {"0.0001e400", HUGE_VAL},
      {"0." + zeros + "1e50", 0.0},       {"1" + zeros + "e-750", 0.0},     {"1e99999999999999999999", HUGE_VAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 12) + "... (" + std::to_string(c.text.size()) + " characters)");
    const double value = LeadingNumber(c.text);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(std::signbit(value), std::signbit(c.expected));
  }
}

TEST(NumberText, FifteenSignificantDigitsWithAPoint) {
  struct Case {
    double value;
    std::string expected;
  } cases[] = {
      {0.1, "0.1"}, {40, "40"}, {-2.5, "-2.5"}, {0, "0"}, {32500123.456789, "32500123.456789"},
      {1.0 / 3.0, "0.333333333333333"}, {1e20, "100000000000000000000"}, {1e-7, "0.0000001"},
      {0.1 + 0.2, "0.3"}, {-999999999999999.9, "-1000000000000000"}, {1.5e-5, "0.000015"},
      // Near the largest double the digits are cut, not rounded beyond what a double holds.
      {1.7976931348623157e308, "179769313486231" + std::string(294, '0')},
      {-1.7976931348623157e308, "-179769313486231" + std::string(294, '0')},
      {1e308, "1" + std::string(308, '0')},
      {4.9406564584124654e-324, "0." + std::string(323, '0') + "494065645841247"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(NumberText(c.value), c.expected);
    EXPECT_EQ(std::signbit(LeadingNumber(c.expected)), std::signbit(c.value));
    EXPECT_TRUE(std::isfinite(LeadingNumber(c.expected)));
  }
}

TEST(ShortenedForMessage, CutsLongTextsBetweenCharacters) {
  EXPECT_EQ(ShortenedForMessage("Flurst\xC3\xBC" "cke", 10), "Flurst\xC3\xBC" "cke");
  EXPECT_EQ(ShortenedForMessage("\xC3\xA4\xC3\xB6\xC3\xBC", 2), "\xC3\xA4\xC3\xB6... (6 bytes)");
  EXPECT_EQ(ShortenedForMessage(std::string(100'000'000, 'L')), std::string(80, 'L') + "... (100000000 bytes)");
}

TEST(IntegerPartText, StopsAtCommaOrPoint) {
  EXPECT_EQ(IntegerPartText(2.0), "2");
  EXPECT_EQ(IntegerPartText("3,7"), "3");
  EXPECT_EQ(IntegerPartText(-2.5), "-2");
  EXPECT_EQ(IntegerPartText(".5"), "0");
  EXPECT_EQ(IntegerPartText(""), "0");
}

TEST(TextCase, UpperCasesLatinLetters) {
  EXPECT_EQ(ToUpper("fläche_ß"), "FLÄCHE_ß");
  EXPECT_EQ(ToUpper("\xC3t\xC3"), "\xC3T\xC3");  // a lone lead byte takes nothing with it
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("\ta "), "\ta");
}

}  // namespace
}  // namespace zav
