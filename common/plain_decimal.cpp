#include "common/plain_decimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zav {
namespace {

// The integer and the fraction digits are read each into a 64-bit integer, which holds any 19
// digits. Unsigned, so that the digits of a longer part wrap around harmlessly: such numbers
// are never read from it.
constexpr int kMostPartDigits = 19;

// 10^0 .. 10^k, each exact in Number.
template <typename Number, int k>
constexpr std::array<Number, k + 1> PowersOfTen() {
  std::array<Number, k + 1> powers{};
  powers[0] = 1;
  for (int i = 1; i <= k; ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}

constexpr auto kPartPowersOfTen = PowersOfTen<std::uint64_t, kMostPartDigits>();

// ---- Digits eight at a time: a word of eight characters, the first in the lowest byte. ----

constexpr bool kWordsOfEight = std::endian::native == std::endian::little;
constexpr std::uint64_t kEachByte = 0x0101010101010101;

// A non-zero byte for each character of the word that is not a digit. A digit has the high
// nibble 3 both as it stands and with 6 added (0x30..0x39 -> 0x36..0x3F). A carry out of a byte
// only reaches the bytes above it, after a character already seen as no digit.
std::uint64_t OtherCharacters(std::uint64_t word) {
  const std::uint64_t high = word & (0xF0 * kEachByte);
  const std::uint64_t high_plus_six = ((word + 6 * kEachByte) & (0xF0 * kEachByte)) >> 4;
  return (high | high_plus_six) ^ (0x33 * kEachByte);
}

// The number that eight digit characters write: neighbours joined into pairs, pairs into
// fours, fours into the eight, each step in the lanes of one multiplication.
std::uint64_t EightDigits(std::uint64_t word) {
  std::uint64_t v = word - '0' * kEachByte;
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FF;  // 10 d0 + d1 in byte 0, 10 d2 + d3 in byte 2, ...
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFF;  // the fours in bits 0..15 and 32..47
  return (v & 0xFFFF) * 10000 + (v >> 32);
}

// Reads the digits from `p` on into `part`; where they end.
[[gnu::always_inline]] inline const char* ReadDigits(const char* p, const char* end, std::uint64_t& part) {
  if constexpr (kWordsOfEight) {
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      const std::uint64_t others = OtherCharacters(word);
      if (others == 0) {
        part = part * 100000000 + EightDigits(word);
        p += 8;
        continue;
      }
      // Fewer than eight digits: shift them to the top and fill below with '0' characters.
      const int digits = std::countr_zero(others) / 8;
      if (digits > 0) {
        const std::uint64_t padded = (word << (64 - 8 * digits)) | (('0' * kEachByte) >> (8 * digits));
        part = part * kPartPowersOfTen[digits] + EightDigits(padded);
      }
      return p + digits;
    }
  }
  for (; p != end && static_cast<unsigned char>(*p - '0') <= 9; ++p) part = part * 10 + static_cast<unsigned>(*p - '0');
  return p;
}

// ---- The nearest double of integer + fraction / 10^decimals. ----

#if defined(__SIZEOF_INT128__) && FLT_EVAL_METHOD == 0

// All digits as one integer: below 10^38 < 2^127.
__extension__ typedef unsigned __int128 Significand;

constexpr int kMostExactPower = 22;  // 10^22 = 5^22 2^22 with 5^22 < 2^53: exact as a double
constexpr Significand kExactlyHeld = Significand{1} << 53;  // every integer up to 2^53 is a double

// 10^0 .. 10^22 as doubles: products of exact doubles that are themselves exact.
constexpr auto kPowersOfTen = PowersOfTen<double, kMostExactPower>();

// The nearest double to n / 10^decimals into `nearest` when it is the candidate c (a positive
// normal double) or one of its neighbours; false when that cannot be shown. The proof is exact
// whatever c is.
// With c = m 2^q (2^52 <= m < 2^53) and units of 2^(q-2): the value rounds to c when it lies
// strictly between the midpoints to c's neighbours, 2 units away on either side (1 below a power
// of two, where the double below lies half as far), and to the neighbour on its side when it lies
// strictly between one and three such half-spacings away. All else, ties included, stays open.
bool Proved(Significand n, int decimals, double c, double& nearest) {
  const auto bits = std::bit_cast<std::uint64_t>(c);
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = static_cast<int>(bits >> 52) - 1075 - 2;  // q - 2
  // value, centre and unit: n / 10^decimals, c and 2^(q-2), all times 10^decimals 2^-min(q-2, 0).
  const std::uint64_t ten_power = kPartPowersOfTen[decimals];
  Significand value = n, centre = Significand{4 * m} * ten_power, unit = ten_power;
  if (shift >= 0) {
    if (shift > 126 || (centre >> (127 - shift)) != 0) return false;
    centre <<= shift;
    unit <<= shift;
  } else {
    if (-shift > 126 || (n >> (127 + shift)) != 0) return false;
    value <<= -shift;
  }
  const bool above = value >= centre;
  const Significand distance = above ? value - centre : centre - value;
  const Significand half = (above || m != std::uint64_t{1} << 52) ? 2 * unit : unit;
  if (distance < half) {
    nearest = c;
    return true;
  }
  if (distance > half && distance < 3 * half) {
    nearest = std::bit_cast<double>(above ? bits + 1 : bits - 1);
    return true;
  }
  return false;
}

// The sum s of integer and the fraction's nearest double into `nearest`, and whether it is proved
// the nearest double to integer + fraction / 10^decimals (both parts at most 2^53, the integer at
// least 2). The fraction's double f lies within 2^-54 of the fraction (below 1, correctly
// rounded), and integer + f = s + e exactly (the sum's error, exact as the integer is not smaller
// than f). So the value lies within |e| + 2^-54 of s; with s >= 2 a quarter of the spacing to
// s's nearer neighbour is at least 2^-54, and |e| below that quarter keeps the value strictly
// within half that spacing.
bool ProvedSum(std::uint64_t integer, std::uint64_t fraction, int decimals, double& nearest) {
  const auto whole = static_cast<double>(integer);
  const double f = static_cast<double>(fraction) / kPowersOfTen[decimals];
  const double s = whole + f;
  const double e = f - (s - whole);
  const auto bits = std::bit_cast<std::uint64_t>(s);
  const bool power_of_two = (bits & ((std::uint64_t{1} << 52) - 1)) == 0;  // the double below is nearer
  // The spacing above s is 2^(exponent - 52): its quarter (or eighth) has the exponent field
  // reduced by 54 (or 55).
  const double quarter = std::bit_cast<double>(((bits >> 52) - 54 - (power_of_two ? 1 : 0)) << 52);
  nearest = s;
  return std::fabs(e) < quarter;
}

// The nearest double to integer + fraction / 10^decimals into `nearest`, when proved.
bool Nearest(std::uint64_t integer, std::uint64_t fraction, int decimals, double& nearest) {
  const Significand n = Significand{integer} * kPartPowersOfTen[decimals] + fraction;
  // Both operands exact and one correctly rounded division: the nearest double.
  if (n <= kExactlyHeld) {
    nearest = static_cast<double>(static_cast<std::uint64_t>(n)) / kPowersOfTen[decimals];
    return true;
  }
  // Most coordinates: an integer part and at most 15 or 16 decimals, the value near a double.
  if (integer >= 2 && integer <= kExactlyHeld && fraction <= kExactlyHeld &&
      ProvedSum(integer, fraction, decimals, nearest)) {
    return true;
  }
  // A candidate after a few roundings of half a unit in the last place each.
  const double candidate = static_cast<double>(integer) + static_cast<double>(fraction) / kPowersOfTen[decimals];
  return Proved(n, decimals, candidate, nearest);
}

#else

bool Nearest(std::uint64_t, std::uint64_t, int, double&) { return false; }

#endif

}  // namespace

PlainDecimalScan ScanPlainDecimal(std::string_view text) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  std::uint64_t integer = 0, fraction = 0;
  const char* const integer_start = p;
  p = ReadDigits(p, end, integer);
  if (p == integer_start) return {};
  const auto integer_digits = p - integer_start;
  int decimals = 0;
  if (p != end && *p == '.') {
    const char* const fraction_start = ++p;
    p = ReadDigits(p, end, fraction);
    decimals = static_cast<int>(std::min<std::ptrdiff_t>(p - fraction_start, kMostPartDigits + 1));
  }
  const auto length = static_cast<std::size_t>(p - begin);
  if (integer_digits > kMostPartDigits || decimals > kMostPartDigits) return {length, false, 0};
  // Rounding to nearest is symmetric: the magnitude's nearest double, negated.
  double nearest = 0;
  const bool proved = Nearest(integer, fraction, decimals, nearest);
  return {length, proved, negative ? -nearest : nearest};
}

}  // namespace zav
