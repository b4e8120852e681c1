/*
 * Knows which kind of value each group code carries, and checks, parses and formats such values.
 * ValueFitsCode tests a value against its code's kind without keeping a result, while the Parse
 * functions return the number or nullopt. Blanks and tabs around a number are ignored throughout.
 * RealText and HandleText turn numbers back into text.
 */
#include "dxf/group_codes.h"

#include <array>
#include <charconv>

namespace zav::dxf {
namespace {

// Both ends of a range are included, and the ranges do not overlap, so the order of the tests does
// not matter. A code in none of them, such as 8 or 330, is text.
constexpr ValueKind KindByRange(int code) {
  auto in = [code](int low, int high) { return code >= low && code <= high; };
  if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059))
    return ValueKind::kReal;
  if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) ||
      in(1060, 1070))
    return ValueKind::kInt16;
  if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return ValueKind::kInt32;
  if (in(160, 169)) return ValueKind::kInt64;
  if (in(290, 299)) return ValueKind::kBool;
  return ValueKind::kText;
}

// Sized one above the highest code so that this code is itself a valid index.
constexpr std::array<ValueKind, kHighestGroupCode + 1> KindTable() {
  std::array<ValueKind, kHighestGroupCode + 1> kinds{};
  for (int code = 0; code <= kHighestGroupCode; ++code) kinds[code] = KindByRange(code);
  return kinds;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal number syntax: sign, digits with an optional point (digits on at least one side),
// optional exponent. Kept apart from parsing so that loading checks without converting.
bool IsRealSyntax(std::string_view text) {
  std::size_t i = 0, n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  // Counts digits on both sides of the point together: "5." and ".5" pass, "." alone fails.
  std::size_t digits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  // Anything left over, as in "1.5x" or "1 2", makes the text invalid.
  return i == n;
}

// The whole text read as a Number: blanks and tabs around it and a leading plus sign allowed.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view value) {
  std::string_view text = TrimBlanks(value);
  // std::from_chars does not accept a leading plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  Number number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars stops quietly at the first character it cannot use, so the end is compared too:
  // "7.0" read as an integer stops at the point and gives nullopt.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return number;
}

}  // namespace

namespace detail {
// constinit guarantees that the table is filled at compile time, so code run during static
// initialisation can use it.
constinit const std::array<ValueKind, kHighestGroupCode + 1> kKindOfCode = KindTable();
}

// Integer limits span both the signed and the unsigned reading of the width: 16-bit and boolean
// codes take -32768 to 65535. A 64-bit code needs no further check, since ParseInteger already
// fails on overflow.
bool ValueFitsCode(int code, std::string_view value) {
  ValueKind kind = KindOfCode(code);
  if (kind == ValueKind::kText) return true;
  std::string_view text = TrimBlanks(value);
  if (kind == ValueKind::kReal) return IsRealSyntax(text);
  std::optional<int64_t> number = ParseInteger(text);
  if (!number) return false;
  switch (kind) {
    case ValueKind::kInt16:
    case ValueKind::kBool:
      return *number >= INT16_MIN && *number <= UINT16_MAX;
    case ValueKind::kInt32:
      return *number >= INT32_MIN && *number <= UINT32_MAX;
    default:
      return true;
  }
}

std::optional<double> ParseReal(std::string_view value) { return ParseNumber<double>(value); }

std::optional<int64_t> ParseInteger(std::string_view value) { return ParseNumber<int64_t>(value); }

std::optional<uint64_t> ParseHandle(std::string_view value) {
  std::string_view text = TrimBlanks(value);
  // Sixteen hex digits fill exactly 64 bits, so the shifts lose nothing; "1F" gives 1 * 16 + 15 =
  // 31.
  if (!text.empty() && text.size() <= 16) {  // the common form, read without from_chars
    uint64_t handle = 0;
    for (char c : text) {
      const int digit = c >= '0' && c <= '9' ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      handle = handle << 4 | static_cast<uint64_t>(digit);
    }
    return handle;
  }
  // Reached by empty text, which fails, and by more than 16 characters: extra leading zeros still
  // parse, while a number too large gives nullopt.
  uint64_t handle = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), handle, 16);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return handle;
}

std::string RealText(double value) {
  std::array<char, 32> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  std::string text(buffer.data(), end);
  // to_chars writes 8.0 as "8", so ".0" is added to keep it looking like a real. Text with an
  // exponent is left alone, and the "n" does the same for "inf" and "nan".
  if (text.find_first_of(".en") == std::string::npos) text += ".0";
  return text;
}

std::string HandleText(uint64_t handle) {
  std::array<char, 17> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), handle, 16);
  std::string text(buffer.data(), end);
  // to_chars writes hex digits in lower case; 31 becomes "1f" and then "1F".
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
  return text;
}

}  // namespace zav::dxf
