// The lines of a tag: a group code line and a value line, each ending in a line feed with or
// without a carriage return before it. Shared by the reader, which checks every tag of a file,
// and by group views, which split checked bytes into tags again.
#pragma once

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zav::dxf::tag_lines {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsDigit(char c) { return static_cast<unsigned>(c - '0') < 10; }

// The first line feed in [p, end); nullptr when there is none. Most lines are short: sixteen
// bytes are looked at in one go.
inline const char* FindLineFeed(const char* p, const char* end) {
#ifdef __SSE2__
  const __m128i feed = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed))) return p + __builtin_ctz(found);
  }
#endif
  return static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
}

// The group code of a code line (its line ending removed): an integer of up to six digits with
// blanks and tabs around it. False when it is not one.
inline bool ParseCode(const char* begin, const char* end, int& code) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  const bool negative = begin < end && *begin == '-';
  if (negative) ++begin;
  if (begin == end || end - begin > 6) return false;
  int number = 0;
  for (const char* c = begin; c < end; ++c) {
    if (*c < '0' || *c > '9') return false;
    number = number * 10 + (*c - '0');
  }
  code = negative ? -number : number;
  return true;
}

// The common form of a code line, scanned in one go: blanks, up to four digits, blanks, then
// the line ending. Returns the '\n' or nullptr for anything else (then ParseCode decides).
inline const char* ScanPlainCodeLine(const char* p, const char* end, int& code) {
  while (p < end && *p == ' ') ++p;
  const char* digits = p;
  int number = 0;
  while (p < end && IsDigit(*p) && p - digits < 4) number = number * 10 + (*p++ - '0');
  if (p == digits) return nullptr;
  while (p < end && *p == ' ') ++p;
  if (p < end && *p == '\r') ++p;
  if (p == end || *p != '\n') return nullptr;
  code = number;
  return p;
}

// The value line of a real number in its plain form, scanned in one go: blanks, a sign, digits
// with a point, an exponent, blanks, then the line ending. Returns the '\n', or nullptr for
// anything else (then the careful check decides).
inline const char* ScanPlainRealLine(const char* p, const char* end) {
  while (p < end && *p == ' ') ++p;
  if (p < end && (*p == '-' || *p == '+')) ++p;
  const char* digits = p;
  while (p < end && IsDigit(*p)) ++p;
  bool any_digit = p > digits;
  if (p < end && *p == '.') {
    const char* fraction = ++p;
    while (p < end && IsDigit(*p)) ++p;
    any_digit |= p > fraction;
  }
  if (!any_digit) return nullptr;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '-' || *p == '+')) ++p;
    const char* exponent = p;
    while (p < end && IsDigit(*p)) ++p;
    if (p == exponent) return nullptr;
  }
  while (p < end && *p == ' ') ++p;
  if (p < end && *p == '\r') ++p;
  return p < end && *p == '\n' ? p : nullptr;
}

// The same for an integer of up to 18 digits, whose value goes to `number`.
inline const char* ScanPlainIntegerLine(const char* p, const char* end, int64_t& number) {
  while (p < end && *p == ' ') ++p;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  const char* digits = p;
  int64_t value = 0;
  while (p < end && IsDigit(*p) && p - digits < 18) value = value * 10 + (*p++ - '0');
  if (p == digits) return nullptr;
  while (p < end && *p == ' ') ++p;
  if (p < end && *p == '\r') ++p;
  if (p == end || *p != '\n') return nullptr;
  number = negative ? -value : value;
  return p;
}

}  // namespace zav::dxf::tag_lines
