/*
 * Pins the input rules of the two numeric fields with tables of typed codes and field texts. The
 * character filters are tested first, then the rules for leaving each field. As the functions hold
 * no state, the cases are independent and their order does not matter.
 */
#include "dialog/numeric_fields.h"

#include <gtest/gtest.h>

namespace zav::dialog {
namespace {

TEST(NumericFields, CharFiltersTakeDigitsAndBackspaceOnly) {
  struct Case {
    int16_t code;
    bool decimal_count_takes;
    bool chord_distance_takes;  // into a field without a comma
  };
  // The codes 0xE4 and -200 lie outside 1 to 127 and must be refused before any cast to char; for
  // code 0, refused and accepted look the same.
  const Case cases[] = {
      {'0', true, true},  {'9', true, true},   {8, true, true},    {',', false, true}, {'.', false, false},
      {'-', false, false}, {' ', false, false}, {'a', false, false}, {'E', false, false}, {3, false, false},
      {22, false, false},  {127, false, false}, {0xE4, false, false}, {-200, false, false}, {0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(FilterDecimalCharCountChar(c.code), c.decimal_count_takes ? c.code : 0);
    // The field text "10" holds no comma, so only the character itself decides here.
    EXPECT_EQ(FilterSplineSegDistChar(c.code, "10"), c.chord_distance_takes ? c.code : 0);
  }
}

TEST(NumericFields, ChordDistanceTakesOneCommaOnly) {
  EXPECT_EQ(FilterSplineSegDistChar(',', "0"), ',');
  EXPECT_EQ(FilterSplineSegDistChar(',', "0,1"), 0);
  EXPECT_EQ(FilterSplineSegDistChar(',', ","), 0) << "also when the comma is selected and would be replaced";
  EXPECT_EQ(FilterSplineSegDistChar('5', "0,1"), '5');
}

TEST(NumericFields, LeavingTheDecimalPlacesPutsZeroIntoABlankFieldOnly) {
  struct Case {
    const char* text;
    std::optional<std::string> after;
  };
  // An empty optional means the text is left alone: "007" is not normalised and "99999" meets no
  // upper limit.
  const Case cases[] = {{"", "0"}, {"   ", "0"}, {"007", std::nullopt}, {" 2 ", std::nullopt}, {"99999", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DecimalCharCountAfterLeaving(c.text), c.after);
  }
}

TEST(NumericFields, ChordDistanceOfZeroMayNotBeLeft) {
  struct Case {
    const char* text;
    bool zero;
  };
  // Text without a number counts as zero, so an empty field is held back too. The comparison is
  // exact, with no tolerance: "0,001" passes, and so does "-2", because only zero is refused.
  const Case cases[] = {{"", true},      {",", true},     {"0", true},      {"0,0", true},  {"0,000", true},
                        {"abc", true},   {"0,001", false}, {"0,10", false}, {"1,5", false}, {"-2", false},
                        {" 0,5", false}, {"0.5", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsZeroChordDistance(c.text), c.zero);
  }
}

}  // namespace
}  // namespace zav::dialog
