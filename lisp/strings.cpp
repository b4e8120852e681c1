// Strings and number texts. Strings are UTF-8: lengths and positions count characters.
// Number texts always use a point, whatever the user's locale.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "common/text.h"
#include "lisp/arguments.h"
#include "lisp/builtins.h"
#include "lisp/fixed_notation.h"
#include "lisp/interpreter.h"
#include "lisp/lisp_error.h"

namespace zav::lisp {
namespace {

using Args = std::span<const Value>;

// In UTF-8 the bytes after a character's first have the form 10xxxxxx.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts the bytes that begin a character, without validating the text: a stray continuation byte
// adds nothing.
size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += !IsContinuationByte(c);
  return count;
}

// The byte offset of character `index` (0-based); the text's size when beyond its end.
size_t ByteOffset(std::string_view text, size_t index) {
  size_t offset = 0;
  // Each round steps over one lead byte and the continuation bytes behind it, so the offset does
  // not split a well-formed character. In "añb" index 2 gives offset 3, because ñ takes two bytes.
  while (offset < text.size() && index > 0) {
    ++offset;
    while (offset < text.size() && IsContinuationByte(text[offset])) ++offset;
    --index;
  }
  return offset;
}

// Each argument passes StringArgument before anything is joined, since Append reads them all as
// text. Append grows the first string's buffer in place when that string ends where the buffer
// ends, so a loop that keeps adding to one result usually copies just the new pieces.
Value Strcat(Interpreter&, Args args) {
  for (const Value& a : args) StringArgument(a);
  if (args.empty()) return Value::Text("");
  return Value(args[0].AsString().Append(args.subspan(1)));
}

Value Strlen(Interpreter&, Args args) {
  size_t total = 0;
  for (const Value& a : args) total += CharacterCount(StringArgument(a));
  // The sum is kept in size_t and compared before the cast, as AutoLISP integers here have 32
  // bits.
  if (total > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw LispError(ErrorKind::kOverflow, "integer overflow");
  }
  return Value(static_cast<int32_t>(total));
}

Value Substr(Interpreter&, Args args) {
  ExpectCount(args, 2, 3);
  std::string_view text = StringArgument(args[0]);
  int32_t start = IntegerArgument(args[1]);
  if (start < 1) BadArgumentValue("substr start below 1:", args[1]);
  // AutoLISP counts from 1, ByteOffset from 0. A start beyond the end gives the text's size, and
  // so an empty result rather than an error.
  size_t from = ByteOffset(text, static_cast<size_t>(start) - 1);
  size_t to = text.size();
  if (args.size() == 3) {
    int32_t length = IntegerArgument(args[2]);
    if (length < 0) BadArgumentValue("substr length below 0:", args[2]);
    // The length is counted in characters from the start position. For (substr "añb" 2 1), from is
    // 1 and to is 1 + 2 = 3, which yields "ñ". A length running past the end stops at the end.
    to = from + ByteOffset(text.substr(from), static_cast<size_t>(length));
  }
  return Value::Text(std::string(text.substr(from, to - from)));
}

// "-0.0000" says nothing that "0.0000" does not; a rounded-away sign is dropped.
size_t DropNegativeZero(char* text, size_t size) {
  if (size == 0 || text[0] != '-') return size;
  // One character other than a zero or the point keeps the sign, so "-0.0012" is left alone.
  for (size_t i = 1; i < size; ++i) {
    if (text[i] != '0' && text[i] != '.') return size;
  }
  // Source and target overlap, which memmove allows and memcpy does not.
  std::memmove(text, text + 1, size - 1);
  return size - 1;
}

Value DecimalText(double value, int precision) {
  char buffer[kFixedNotationCapacity];
  const size_t size = WriteFixedNotation(value, precision, buffer);
  // Value::Text copies the characters, so the local buffer may go out of scope.
  return Value::Text(std::string_view(buffer, DropNegativeZero(buffer, size)));
}

Value ScientificText(double value, int precision) {
  // Rtos limits the precision to 16, so the longest text has 24 characters: sign, digit, point, 16
  // decimals, the e, its sign and three exponent digits. That is why the conversion's error code
  // is not looked at.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision);
  size_t size = static_cast<size_t>(result.ptr - buffer);
  for (size_t i = 0; i < size; ++i) {
    if (buffer[i] == 'e') buffer[i] = 'E';
  }
  return Value::Text(std::string_view(buffer, DropNegativeZero(buffer, size)));
}

// (rtos number [mode [precision]]): mode 2 decimal (the default), mode 1 scientific;
// precision 0 to 16 (default 4).
Value Rtos(Interpreter&, Args args) {
  ExpectCount(args, 1, 3);
  double value = NumberArgument(args[0]);
  int32_t mode = args.size() >= 2 ? IntegerArgument(args[1]) : 2;
  int32_t precision = args.size() == 3 ? IntegerArgument(args[2]) : 4;
  // The default of 4 passes this check, so args[2] is read only when it was given. The same holds
  // for args[1] in the switch below, where an omitted mode is 2.
  if (precision < 0 || precision > 16) BadArgumentValue("rtos precision not within 0 to 16:", args[2]);
  // Rejected before formatting, as to_chars would write an infinity or NaN as a word instead of a
  // number.
  if (!std::isfinite(value)) BadArgumentValue("rtos of a number that is not finite:", args[0]);
  switch (mode) {
    case 1: return ScientificText(value, precision);
    case 2: return DecimalText(value, precision);
    default: BadArgumentValue("rtos mode not supported (1 or 2):", args[1]);
  }
}

Value Atof(Interpreter&, Args args) {
  ExpectCount(args, 1, 1);
  return Value(LeadingNumber(StringArgument(args[0])));
}

// The integer a text begins with (blanks skipped, an optional sign); 0 when none.
Value Atoi(Interpreter&, Args args) {
  ExpectCount(args, 1, 1);
  std::string_view text = StringArgument(args[0]);
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  bool negative = i < text.size() && text[i] == '-';
  // One sign at most is skipped: "+-5" stops at the second sign and gives 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // Checked after each digit, so the 64-bit magnitude cannot overflow however long the text is.
    // One more than the largest int32_t is let through because "-2147483648" is a valid integer.
    if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
      throw LispError(ErrorKind::kOverflow, "integer overflow");
    }
  }
  int64_t value = negative ? -magnitude : magnitude;
  // Only an unsigned or plus-signed 2147483648 gets this far and fails; with a minus it fits.
  if (value > std::numeric_limits<int32_t>::max()) throw LispError(ErrorKind::kOverflow, "integer overflow");
  return Value(static_cast<int32_t>(value));
}

Value Itoa(Interpreter&, Args args) {
  ExpectCount(args, 1, 1);
  return Value::Text(std::to_string(IntegerArgument(args[0])));
}

}  // namespace

// The functions above are local to this source, so AutoLISP code reaches them through the names
// defined here.
void InstallStrings(Interpreter& in) {
  in.Define("strcat", Strcat);
  in.Define("strlen", Strlen);
  in.Define("substr", Substr);
  in.Define("rtos", Rtos);
  in.Define("atof", Atof);
  in.Define("atoi", Atoi);
  in.Define("itoa", Itoa);
}

}  // namespace zav::lisp
