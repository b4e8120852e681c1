// Plain decimal texts must read exactly as the standard library's correctly rounded reader
// (std::from_chars) reads them, bit for bit: the fast reading may never change a coordinate.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "common/text.h"

namespace zav {
namespace {

__extension__ typedef unsigned __int128 Wide;

// The standard library's reading of the whole text.
double Standard(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(error, std::errc()) << text;
  EXPECT_EQ(end, text.data() + text.size()) << text;
  return value;
}

void ExpectSameBits(const std::string& text) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(LeadingNumber(text)), std::bit_cast<std::uint64_t>(Standard(text))) << text;
}

std::string Decimal(Wide n) {
  std::string digits;
  do digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(n % 10))); while ((n /= 10) != 0);
  return digits;
}

// n / 10^decimals written with a point.
std::string WithPoint(Wide n, int decimals) {
  std::string digits = Decimal(n);
  if (decimals == 0) return digits;
  const auto places = static_cast<size_t>(decimals);
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
  return digits;
}

TEST(PlainDecimal, TrickyTextsReadAsTheStandardReaderReadsThem) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"2^53", "9007199254740992"},
      {"halfway above 2^53, to even below", "9007199254740993"},
      {"halfway, to even above", "9007199254740995"},
      {"just above halfway", "9007199254740993.0000000000000001"},
      {"just below halfway", "9007199254740992.9999999999999999"},
      {"halfway with a fraction", "4503599627370496.5"},
      {"halfway with a fraction, to even above", "4503599627370497.5"},
      {"halfway below a power of two", "18014398509481983"},
      {"just above the narrower midpoint below 2^54", "18014398509481983.0000000000000001"},
      {"rtos of a map coordinate", "3674.8509448128930473"},
      {"rtos of a survey coordinate", "32500000.1234567890123456"},
      {"rtos, negative", "-512345.1234567890123456"},
      {"rtos of a half", "-0.5000000000000000"},
      {"rtos of a small value", "0.0000010000000000"},
      {"rtos of a large value", "999999999999999.9999999999999999"},
      {"19 digits each side", "9999999999999999999.9999999999999999999"},
      {"more than 19 decimals", "0.12345678901234567890123"},
      {"more than 19 integer digits", "123456789012345678901234"},
      {"leading zeros", "000000000000000000000000012.5000"},
      {"no decimals after the point", "5."},
      {"zero", "0"},
      {"negative zero", "-0"},
      {"negative zero with decimals", "-0.0000000000000000"},
      {"zero with many decimals", "0." + std::string(400, '0')},
      {"the largest double", "17976931348623157" + std::string(292, '0')},
      {"the smallest double", "0." + std::string(323, '0') + "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameBits(c.text);
  }
  // Ties go to the even significand: the halfway cases above, pinned.
  EXPECT_EQ(LeadingNumber("9007199254740993"), 9007199254740992.0);
  EXPECT_EQ(LeadingNumber("9007199254740995"), 9007199254740996.0);
  EXPECT_EQ(LeadingNumber("4503599627370497.5"), 4503599627370498.0);
  EXPECT_TRUE(std::signbit(LeadingNumber("-0.0000000000000000")));
  EXPECT_EQ(LeadingNumber("1" + std::string(400, '0')), HUGE_VAL);  // beyond the largest double
}

TEST(PlainDecimal, TheLeadingOneEndsAtTheFirstOtherCharacter) {
  struct Case {
    const char* text;
    std::optional<double> value;
    size_t length;
  } cases[] = {
      {"12.5;3", 12.5, 4},  {"-0.25x", -0.25, 5}, {"5.;", 5, 2},      {"1e5", 1, 1},
      {"7 8", 7, 1},        {"x", {}, 0},         {"-", {}, 0},       {"-.5", {}, 0},
      {"+1", {}, 0},        {"", {}, 0},          {" 1", {}, 0},
      {"12345678901234567890.5;", 12345678901234567890.5, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<PlainDecimal> plain = LeadingPlainDecimal(c.text);
    ASSERT_EQ(plain.has_value(), c.value.has_value());
    if (!plain) continue;
    EXPECT_EQ(plain->value, *c.value);
    EXPECT_EQ(plain->length, c.length);
  }
  // A plain decimal followed by anything else is not the whole text: read as before.
  EXPECT_EQ(LeadingNumber("12.5e2"), 1250);
  EXPECT_EQ(LeadingNumber("-1 .5"), -1.5);
  EXPECT_EQ(LeadingNumber("3 4;5"), 34);
}

// Seeded: numbers as `rtos` writes them, random digit strings, exact midpoints between
// neighbouring doubles with their nearest neighbours in decimal, and the texts of 15 or 16
// decimals nearest to midpoints.
TEST(PlainDecimal, ManyNumbersReadAsTheStandardReaderReadsThem) {
  std::mt19937_64 random(20261225);
  std::uniform_real_distribution<double> power(-6, 15);
  std::uniform_int_distribution<int> decimals(0, 16), length(1, 25), digit(0, 9), coin(0, 1);
  for (int i = 0; i < 150'000; ++i) {
    const double magnitude = std::pow(10.0, power(random)) * (coin(random) ? -1 : 1);
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed, decimals(random));
    ExpectSameBits(std::string(text, written.ptr));
  }
  for (int i = 0; i < 100'000; ++i) {
    std::string text = coin(random) ? "-" : "";
    const int digits = length(random);
    const int point = std::uniform_int_distribution<int>(0, digits)(random);
    for (int d = 0; d < digits; ++d) {
      if (d == point && d > 0) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    ExpectSameBits(text);
  }
  for (int i = 0; i < 50'000; ++i) {
    // The midpoint (2m + 1) 2^(e - 1), or below a power of two (4m - 1) 2^(e - 2), with k = 2 - e
    // decimals: exactly n / 10^k with n = (odd significand) 5^k.
    const bool power_of_two = i % 8 == 0;
    std::uniform_int_distribution<std::uint64_t> significand(1ull << 52, (1ull << 53) - 1);
    const std::uint64_t m = power_of_two ? std::uint64_t{1} << 52 : significand(random);
    const int k = std::uniform_int_distribution<int>(0, 19)(random);
    Wide n = power_of_two ? 4 * Wide{m} - 1 : 2 * Wide{m} + 1;
    for (int j = 0; j < k; ++j) n *= 5;
    ExpectSameBits(WithPoint(n, k));
    ExpectSameBits(WithPoint(n * 10 + 1, k + 1));
    ExpectSameBits(WithPoint(n * 10 - 1, k + 1));
  }
  for (int i = 0; i < 50'000; ++i) {
    // The 15 or 16 decimals nearest to the midpoint (2^53 + 2t + 1) 2^(e - 53) above 2^e: as close
    // to a tie as such texts come.
    std::uniform_int_distribution<std::uint64_t> t(0, (1ull << 52) - 1);
    const Wide midpoint = (Wide{1} << 53) + 2 * t(random) + 1;
    const int shift = 53 - std::uniform_int_distribution<int>(1, 30)(random), k = 15 + coin(random);
    Wide scaled = midpoint;
    for (int j = 0; j < k; ++j) scaled *= 10;
    for (Wide d : {(scaled >> shift), (scaled >> shift) + 1}) ExpectSameBits(WithPoint(d, k));
  }
}

}  // namespace
}  // namespace zav
