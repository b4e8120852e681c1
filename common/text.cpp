#include "common/text.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "common/plain_decimal.h"

namespace zav {

std::string GetToken(std::string_view Text, int32_t Index, std::string_view Delimiter) {
  if (Text.empty() || Delimiter.empty()) return "";
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (;;) {
    size_t at = Text.find(Delimiter, start);
    if (at == std::string_view::npos) {
      pieces.push_back(Text.substr(start));
      break;
    }
    pieces.push_back(Text.substr(start, at - start));
    start = at + Delimiter.size();
  }
  if (Index == -1) return std::string(pieces.back());
  if (Index < 0 || static_cast<size_t>(Index) >= pieces.size()) return "";
  return std::string(pieces[static_cast<size_t>(Index)]);
}

std::string IntegerPartText(std::string_view value_text) {
  size_t end = value_text.find_first_of(",.");
  std::string_view part = value_text.substr(0, end);
  return part.empty() ? "0" : std::string(part);
}

std::string IntegerPartText(double value) { return IntegerPartText(NumberText(value)); }

std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string ToUpper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 'a' && c <= 'z') {
      out.push_back(static_cast<char>(c - 'a' + 'A'));
    } else if (c == 0xC3 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      // U+00E0..U+00FE (but U+00F7, the division sign) map to U+00C0..U+00DE.
      unsigned char d = static_cast<unsigned char>(text[i + 1]);
      out.push_back(static_cast<char>(c));
      out.push_back(static_cast<char>((d >= 0xA0 && d <= 0xBE && d != 0xB7) ? d - 0x20 : d));
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

namespace {

// Whether a number beyond the range of a double is too small rather than too large: its first
// digit that is not 0 stands right of the point, exponent included.
bool TooSmall(std::string_view number) {
  std::size_t i = !number.empty() && (number[0] == '-' || number[0] == '+') ? 1 : 0;
  int64_t first = 0;  // the power of ten of the first digit that is not 0
  bool point = false, found = false;
  for (; i < number.size() && (number[i] == '.' || (number[i] >= '0' && number[i] <= '9')); ++i) {
    if (number[i] == '.') {
      point = true;
    } else if (!found && number[i] != '0') {
      found = true;
      if (point) --first;
    } else if (found != point) {
      first += found ? 1 : -1;  // digits after the first before the point, zeros after the point
    }
  }
  int64_t exponent = 0;
  if (i + 1 < number.size() && number[i] == 'e') {
    const bool negative = number[i + 1] == '-';
    for (i += number[i + 1] == '-' || number[i + 1] == '+' ? 2 : 1; i < number.size(); ++i) {
      exponent = std::min<int64_t>(exponent * 10 + (number[i] - '0'), int64_t{1} << 40);
    }
    if (negative) exponent = -exponent;
  }
  return first + exponent < 0;
}

// Reads the collected characters of a number (sign, digits, point, exponent). Beyond the range
// of a double it is 0 or infinite, with its sign.
double ReadCollectedNumber(std::string_view number) {
  const char* begin = number.data();
  if (!number.empty() && number[0] == '+') ++begin;
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(begin, number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) {
    const bool negative = number[0] == '-';
    if (TooSmall(number)) return negative ? -0.0 : 0.0;
    return negative ? -HUGE_VAL : HUGE_VAL;
  }
  return ec == std::errc() ? value : 0.0;
}

}  // namespace

std::optional<PlainDecimal> LeadingPlainDecimal(std::string_view text) {
  const PlainDecimalScan scan = ScanPlainDecimal(text);
  if (scan.length == 0) return std::nullopt;
  return PlainDecimal{scan.proved ? scan.value : ReadCollectedNumber(text.substr(0, scan.length)), scan.length};
}

double LeadingNumber(std::string_view text) {
  // Point texts written by programs are mostly plain decimals, read as they stand.
  if (const auto plain = LeadingPlainDecimal(text); plain && plain->length == text.size()) return plain->value;
  // Collect the characters of the number, skipping white space wherever it stands.
  std::string number;
  enum class Part { kSign, kInteger, kFraction, kExponentSign, kExponent } part = Part::kSign;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    bool digit = c >= '0' && c <= '9';
    if (part == Part::kSign && (c == '+' || c == '-')) {
      number.push_back(c);
      part = Part::kInteger;
    } else if (digit && part != Part::kExponentSign) {
      number.push_back(c);
      if (part == Part::kSign) part = Part::kInteger;
    } else if (digit) {
      number.push_back(c);
      part = Part::kExponent;
    } else if (c == '.' && (part == Part::kSign || part == Part::kInteger)) {
      number.push_back(c);
      part = Part::kFraction;
    } else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') &&
               (part == Part::kInteger || part == Part::kFraction) &&
               number.find_first_of("0123456789") != std::string::npos) {
      number.push_back('e');
      part = Part::kExponentSign;
    } else if (part == Part::kExponentSign && (c == '+' || c == '-') && number.back() == 'e') {
      number.push_back(c);
    } else {
      break;
    }
  }
  // Drop an unfinished exponent ("1e", "1e-") and read what remains.
  while (!number.empty() && (number.back() == 'e' || number.back() == '+' || number.back() == '-')) {
    number.pop_back();
  }
  return ReadCollectedNumber(number);
}

std::optional<double> ParseWholeNumber(std::string_view text) {
  std::string trimmed = Trim(text);
  if (trimmed.empty()) return std::nullopt;
  const char* begin = trimmed.data();
  const char* end = trimmed.data() + trimmed.size();
  if (*begin == '+') ++begin;
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

namespace {

// The value's sign, its significant digits (trailing zeros dropped) and the power of ten of
// the first digit, rounded to `digits` significant digits.
struct Decimal {
  bool negative;
  std::string digits;
  int exponent;
  bool too_large;  // rounded up beyond the largest double
};

Decimal ScientificDigits(double value, int digits) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits - 1);
  const std::string_view sci(text, static_cast<std::size_t>(written.ptr - text));
  double back = 0.0;
  const bool too_large = std::from_chars(text, written.ptr, back).ec == std::errc::result_out_of_range &&
                         std::fabs(value) > 1.0;
  Decimal out{sci.front() == '-', {}, 0, too_large};
  const std::size_t e = sci.find('e');
  for (char c : sci.substr(0, e))
    if (c >= '0' && c <= '9') out.digits.push_back(c);
  std::string_view power = sci.substr(e + 1);
  if (power.front() == '+') power.remove_prefix(1);
  std::from_chars(power.data(), power.data() + power.size(), out.exponent);
  return out;
}

}  // namespace

std::string NumberText(double value) {
  if (!std::isfinite(value)) return value != value ? "nan" : (value > 0 ? "inf" : "-inf");
  if (value == 0.0) return "0";
  // Round to 15 significant digits, then write those in plain decimal notation, from the digits
  // themselves (reading the rounded number back would lose what lies beyond a double's range).
  Decimal number = ScientificDigits(value, 15);
  if (number.too_large) {
    // Rounded up, the largest doubles would be a number no double holds: cut instead.
    number = ScientificDigits(value, 17);
    number.digits.resize(15);
  }
  while (number.digits.size() > 1 && number.digits.back() == '0') number.digits.pop_back();
  std::string out = number.negative ? "-" : "";
  const auto count = static_cast<int>(number.digits.size());
  if (number.exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-number.exponent - 1), '0');
    out += number.digits;
  } else if (number.exponent + 1 >= count) {
    out += number.digits;
    out.append(static_cast<std::size_t>(number.exponent + 1 - count), '0');
  } else {
    out += number.digits.substr(0, static_cast<std::size_t>(number.exponent + 1));
    out += '.';
    out += number.digits.substr(static_cast<std::size_t>(number.exponent + 1));
  }
  return out;
}

std::string ShortenedForMessage(std::string_view text, std::size_t most) {
  std::size_t end = 0;
  for (std::size_t characters = 0; end < text.size() && characters < most; ++characters) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  if (end == text.size()) return std::string(text);
  return std::string(text.substr(0, end)) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  size_t start = 0;
  for (size_t at; (at = text.find(from, start)) != std::string_view::npos; start = at + from.size()) {
    out.append(text.substr(start, at - start));
    out.append(to);
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace zav
