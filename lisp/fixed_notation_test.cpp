/*
 * Checks WriteFixedNotation in two ways: against texts written out by hand, and against
 * std::to_chars on thousands of generated numbers. Both tests go through Fixed, which turns the
 * written bytes into a string; ToChars does the same for the standard function. The first test
 * pins down single edge cases such as ties, carries and signed zeros, independently of the
 * standard library. The second looks for disagreement at every precision from 0 to 16.
 */
#include "lisp/fixed_notation.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zav::lisp {
namespace {

// The writer reports a length and adds no terminating zero, so the string is built from that
// length. It is given no buffer size either, hence the full capacity here.
std::string Fixed(double value, int precision) {
  char buffer[kFixedNotationCapacity];
  return std::string(buffer, WriteFixedNotation(value, precision, buffer));
}

std::string ToChars(double value, int precision) {
  char buffer[kFixedNotationCapacity];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision).ptr;
  return std::string(buffer, end);
}

// Expected texts worked out with exact decimal arithmetic.
TEST(FixedNotationTest, KnownAnswers) {
  struct Case {
    const char* name;
    double value;
    int precision;
    const char* text;
  };
  // A tie is a value exactly halfway between two texts, which needs a binary fraction: 2.5 goes
  // down to 2 and 3.5 up to 4, both even. 1 + 2^-17 has 17 decimals ending in 25, so at 16 places
  // the even 2 stays.
  const Case cases[] = {
      {"survey easting", 32500123.456, 16, "32500123.4560000002384186"},
      {"survey easting, 3 places", 32500123.456, 3, "32500123.456"},
      {"survey northing", 5600999.8765, 16, "5600999.8765000002458692"},
      {"path length", 3570.7963267948966, 16, "3570.7963267948966859"},
      {"one tenth", 0.1, 16, "0.1000000000000000"},
      {"carry into the integer", 5600999.99999, 4, "5601000.0000"},
      {"negative tie to even", -32500000.25, 1, "-32500000.2"},
      {"tie at 0 places, even", 2.5, 0, "2"},
      {"tie at 0 places, odd", 3.5, 0, "4"},
      {"tie below 1, even", 0.125, 2, "0.12"},
      {"tie below 1, odd", 0.375, 2, "0.38"},
      {"tie at 16 places, even", 1 + 0x1p-17, 16, "1.0000076293945312"},
      {"tie at 16 places, odd", 1 + 0x3p-17, 16, "1.0000228881835938"},
      {"negative tie at 16 places", -(32500000 + 0x5p-17), 16, "-32500000.0000381469726562"},
      {"just below 1", 1 - 0x1p-53, 16, "0.9999999999999999"},
      {"just below 1, rounding up", 1 - 0x1p-53, 15, "1.000000000000000"},
      // Mantissa bits reach 2^-63, 2^-64 and, beyond the 64-bit fraction, 2^-65.
      {"2^-11", 0x1p-11, 16, "0.0004882812500000"},
      {"just above 2^-12", 0x1p-12 * (1 + 0x1p-52), 16, "0.0002441406250000"},
      {"below 2^-12", 0x3p-14, 16, "0.0001831054687500"},
      {"tiny", 1e-300, 16, "0.0000000000000000"},
      {"smallest subnormal", 0x1p-1074, 16, "0.0000000000000000"},
      {"largest 53-bit integer", 0x1p53 - 1, 16, "9007199254740991.0000000000000000"},
      {"2^53", 0x1p53, 2, "9007199254740992.00"},
      {"huge", 1e20, 0, "100000000000000000000"},
      {"zero", 0.0, 16, "0.0000000000000000"},
      {"negative zero keeps its sign", -0.0, 2, "-0.00"},
      {"negative rounding to zero keeps its sign", -1e-5, 4, "-0.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Fixed(c.value, c.precision), c.text);
  }
}

// Byte for byte what std::to_chars writes, at every precision, over the numbers around the
// limits of the fast arithmetic: survey coordinates, fractions near 64 binary places, ties,
// and any bit pattern.
TEST(FixedNotationTest, WritesWhatToCharsWrites) {
  // The fixed seed repeats the same numbers from run to run, so that a failure can be reproduced.
  std::mt19937_64 random(2026);
  std::vector<double> numbers;
  for (int i = 0; i < 4000; ++i) {
    numbers.push_back(std::uniform_real_distribution<double>(-1e8, 1e8)(random));
    numbers.push_back(32500000 + std::uniform_real_distribution<double>(0, 1000)(random));
    numbers.push_back(-5600000 - std::uniform_real_distribution<double>(0, 1000)(random));
    // An integer of up to 53 bits divided by 2^0 to 2^79. This falls on both sides of the 64-place
    // limit where WriteFixedNotation hands over to std::to_chars.
    numbers.push_back(std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 80)));
    // An integer plus an odd number of 2^-k: a tie at some precision.
    numbers.push_back(static_cast<double>(random() % 100000) +
                      std::ldexp(static_cast<double>((random() % 1000) * 2 + 1), -static_cast<int>(random() % 40 + 1)));
    // Random bits also give infinities and NaNs, which are left out because WriteFixedNotation
    // takes finite values only.
    const double any = std::bit_cast<double>(random());
    if (std::isfinite(any)) numbers.push_back(any);
  }
  for (double number : numbers) {
    for (int precision = 0; precision <= 16; ++precision) {
      // Stops at the first mismatch; the hexadecimal form in the message identifies the double
      // exactly.
      ASSERT_EQ(Fixed(number, precision), ToChars(number, precision))
          << std::hexfloat << number << " to " << precision << " decimals";
    }
  }
}

}  // namespace
}  // namespace zav::lisp
