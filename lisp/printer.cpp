/*
 * Appends the text of a value to one output string, recursing into list elements. Print and
 * PrintShort share this walk and differ only in the Budget: the first throws on lists nested too
 * deeply, the second abbreviates and then trims.
 */
#include "lisp/printer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "lisp/lisp_error.h"

namespace zav::lisp {
namespace {

// A real as prin1 writes it: six significant digits, always with a decimal point or an
// exponent, so that it reads back as a real ("1.0", "0.333333", "1.0e+20").
std::string RealText(double value) {
  // NaN and infinity go first, as the code below would append ".0" to their names.
  if (std::isnan(value)) return "1.#QNAN";
  if (std::isinf(value)) return value > 0 ? "1.#INF" : "-1.#INF";
  char buffer[64];
  // std::to_chars ignores the locale, so the decimal separator is always a point.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  std::string text(buffer, result.ptr);
  auto exponent = text.find('e');
  std::string mantissa = text.substr(0, exponent);
  // 1e20 arrives as "1e+20": the mantissa "1" becomes "1.0" and the exponent is put back, giving
  // "1.0e+20".
  if (mantissa.find('.') == std::string::npos) mantissa += ".0";
  return exponent == std::string::npos ? mantissa : mantissa + text.substr(exponent);
}

// Writes the escapes that the reader's ReadString turns back; other bytes go out unchanged.
void PrintString(std::string_view text, std::string& out) {
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\x1b': out += "\\e"; break;
      default: out += c;
    }
  }
  out += '"';
}

// How far printing goes: nesting deeper than `depth_left` throws, unless `abbreviate`,
// which writes "..." there and stops once `max_chars` are written.
struct Budget {
  bool abbreviate = false;
  size_t max_chars = 0;
};

void PrintAt(const Value& value, int depth_left, const Budget& budget, std::string& out) {
  switch (value.GetType()) {
    case Type::kNil: out += "nil"; return;
    case Type::kInt: out += std::to_string(value.AsInt()); return;
    case Type::kReal: out += RealText(value.AsReal()); return;
    case Type::kString: PrintString(value.AsString().View(), out); return;
    case Type::kSymbol: out += value.AsSymbol()->name; return;
    case Type::kEntity: {
      char hex[32];
      std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(value.AsEntity().id));
      out += "<Entity name: ";
      out += hex;
      out += '>';
      return;
    }
    case Type::kFunction: {
      const Function& f = value.AsFunction();
      out += f.kind == Function::Kind::kUser ? "#<USUBR " : "#<SUBR ";
      out += f.name;
      out += '>';
      return;
    }
    case Type::kList: break;
  }
  // Atoms have returned above, so only lists use up depth.
  if (depth_left <= 0) {
    if (!budget.abbreviate) throw LispError(ErrorKind::kTooDeep, "list nested too deeply to print");
    out += "(...)";
    return;
  }
  out += '(';
  // The walk along the cdr is a loop, so a long flat list costs one level however many elements it
  // has.
  const Value* at = &value;
  bool first = true;
  while (at->IsCons()) {
    // Checked only between elements, so one long string can still overshoot max_chars.
    if (budget.abbreviate && out.size() >= budget.max_chars) {
      out += " ...)";
      return;
    }
    if (!first) out += ' ';
    first = false;
    PrintAt(at->AsCons().car, depth_left - 1, budget, out);
    at = &at->AsCons().cdr;
  }
  // The loop ended on something other than a cell; if not nil, it is the tail of a dotted list, as
  // in (1 . 2).
  if (!at->IsNil()) {
    out += " . ";
    PrintAt(*at, depth_left - 1, budget, out);
  }
  out += ')';
}

}  // namespace

std::string Print(const Value& value, int max_depth) {
  std::string out;
  PrintAt(value, max_depth, Budget{}, out);
  return out;
}

std::string PrintShort(const Value& value) {
  constexpr size_t kMaxChars = 80;
  std::string out;
  PrintAt(value, 8, Budget{true, kMaxChars}, out);
  // The slack of 8 leaves room for closing marks such as " ...)"; the result never exceeds 88
  // bytes.
  if (out.size() > kMaxChars + 8) out = out.substr(0, kMaxChars) + "...";
  return out;
}

}  // namespace zav::lisp
