#include "lisp/fixed_notation.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "lisp/copy_bytes.h"

namespace zav::lisp {
namespace {

constexpr uint64_t kPowersOfTen[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
    10000000ull, 100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
    10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

struct Wide {
  uint64_t high, low;
};

Wide MultiplyWide(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Unsigned128 = unsigned __int128;  // the compilers' own type, not ISO C++
  const Unsigned128 product = static_cast<Unsigned128>(a) * b;
  return {static_cast<uint64_t>(product >> 64), static_cast<uint64_t>(product)};
#else
  // 32-bit targets: four partial products of the halves.
  constexpr uint64_t kLow = 0xFFFFFFFFu;
  const uint64_t low_low = (a & kLow) * (b & kLow), low_high = (a & kLow) * (b >> 32);
  const uint64_t high_low = (a >> 32) * (b & kLow), high_high = (a >> 32) * (b >> 32);
  const uint64_t middle = (low_low >> 32) + (low_high & kLow) + (high_low & kLow);
  return {high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32), (middle << 32) | (low_low & kLow)};
#endif
}

void WritePair(uint32_t pair, char* out) { std::memcpy(out, &kDigitPairs[2 * pair], 2); }

// The 8 decimal digits of `number` (below 10^8), leading zeros included: number / 10^6 as a
// 32.32-bit fixed-point number, rounded up by less than 10^-6, whose integer is the first
// pair and whose fraction times 100 gives the next (checked for every number below 10^8).
void WriteEightDigits(uint32_t number, char* out) {
  uint64_t fixed = ((uint64_t{number} * 281474978u) >> 16) + 1;  // 281474978 = ceil(2^48 / 10^6) + 1
  const auto next_pair = [&fixed](char* at) {
    WritePair(static_cast<uint32_t>(fixed >> 32), at);
    fixed = (fixed & 0xFFFFFFFFu) * 100;
  };
  next_pair(out);
  next_pair(out + 2);
  next_pair(out + 4);
  WritePair(static_cast<uint32_t>(fixed >> 32), out + 6);
}

// The 16 decimal digits of `number` (below 10^16), leading zeros included.
void WriteSixteenDigits(uint64_t number, char* out) {
  const uint64_t high = number / 100000000;
  WriteEightDigits(static_cast<uint32_t>(high), out);
  WriteEightDigits(static_cast<uint32_t>(number - high * 100000000), out + 8);
}

// The `count` (1 to 16) lowest decimal digits of `number` (below 10^count), leading zeros
// included: written as eight or sixteen, of which the last `count` are kept.
void WriteLowDigits(uint64_t number, int count, char* out) {
  char digits[16];
  if (count <= 8) {
    WriteEightDigits(static_cast<uint32_t>(number), digits + 8);
  } else {
    WriteSixteenDigits(number, digits);
  }
  CopyBytes(out, digits + 16 - count, static_cast<size_t>(count));
}

// The number of decimal digits of `number` (at most 10^16), 1 for 0.
int DigitCount(uint64_t number) {
  const int estimate = std::bit_width(number | 1) * 1233 >> 12;  // about log10 of 2^width
  return estimate + ((number | 1) >= kPowersOfTen[estimate] ? 1 : 0);
}

}  // namespace

size_t WriteFixedNotation(double value, int precision, char* out) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (biased != 0) mantissa |= uint64_t{1} << 52;
  // value = ±mantissa * 2^-shift
  const int shift = mantissa == 0 ? 0 : (biased == 0 ? 1074 : 1075 - biased);
  if (shift < 0 || shift > 64) {
    // At least 2^53, or below 2^-11 with bits beyond 64 places after the point: rare for
    // rtos; the general algorithm.
    return static_cast<size_t>(
        std::to_chars(out, out + kFixedNotationCapacity, value, std::chars_format::fixed, precision).ptr - out);
  }
  // Every bit of the fraction lies within 64 places after the point, so the fraction is
  // exactly `fraction` / 2^64, and its decimals are the high half of `fraction` * 10^precision
  // with the low half deciding the rounding.
  uint64_t integer = shift == 64 ? 0 : mantissa >> shift;
  const uint64_t fraction = shift == 0 ? 0 : mantissa << (64 - shift);
  const Wide scaled = MultiplyWide(fraction, kPowersOfTen[precision]);
  uint64_t decimals = scaled.high;
  constexpr uint64_t kHalf = uint64_t{1} << 63;
  // On a tie the last digit written decides: the integer's own without decimals.
  const bool odd = ((precision == 0 ? integer : decimals) & 1) != 0;
  if (scaled.low > kHalf || (scaled.low == kHalf && odd)) ++decimals;
  if (decimals == kPowersOfTen[precision]) {
    decimals = 0;
    ++integer;
  }
  char* at = out;
  if (bits >> 63) *at++ = '-';
  const int integer_digits = DigitCount(integer);
  WriteLowDigits(integer, integer_digits, at);
  at += integer_digits;
  if (precision > 0) {
    *at++ = '.';
    // The decimals moved to the front of 16 digits, of which the first `precision` are kept.
    char digits[16];
    WriteSixteenDigits(decimals * kPowersOfTen[16 - precision], digits);
    CopyBytes(at, digits, static_cast<size_t>(precision));
    at += precision;
  }
  return static_cast<size_t>(at - out);
}

}  // namespace zav::lisp
