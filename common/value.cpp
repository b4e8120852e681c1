/*
 * Converts the variant a value holds into the type a caller asks for, or throws HostError. The
 * scalar conversions build on each other: AsInt32 rounds what AsDouble gives, and AsBool falls
 * back on AsDouble, so a change there reaches all three. The array and object accessors convert
 * nothing and return a reference into the value, which lasts only while that alternative stays
 * held.
 */
#include "common/value.h"

#include <cmath>

#include "common/errors.h"
#include "common/text.h"

namespace zav {
namespace {
[[noreturn]] void Mismatch(const char* wanted) {
  throw HostError(host_error::kTypeMismatch, std::string("type mismatch: value is not ") + wanted);
}
}  // namespace

bool Value::IsNumber() const {
  return std::holds_alternative<int16_t>(data_) || std::holds_alternative<int32_t>(data_) ||
         std::holds_alternative<double>(data_);
}

std::string Value::AsText() const {
  if (IsEmpty()) return "";
  if (auto* s = std::get_if<std::string>(&data_)) return *s;
  // Arrays and objects pass all these tests and end in the mismatch.
  if (auto* b = std::get_if<bool>(&data_)) return *b ? "True" : "False";
  if (auto* i = std::get_if<int16_t>(&data_)) return std::to_string(*i);
  if (auto* i = std::get_if<int32_t>(&data_)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&data_)) return NumberText(*d);
  Mismatch("text");
}

double Value::AsDouble() const {
  if (IsEmpty()) return 0.0;
  if (auto* d = std::get_if<double>(&data_)) return *d;
  if (auto* i = std::get_if<int16_t>(&data_)) return *i;
  if (auto* i = std::get_if<int32_t>(&data_)) return *i;
  // True counts as -1, so AsInt32 of true is -1 too.
  if (auto* b = std::get_if<bool>(&data_)) return *b ? -1.0 : 0.0;
  if (auto* s = std::get_if<std::string>(&data_)) {
    if (auto n = ParseWholeNumber(*s)) return *n;
  }
  Mismatch("a number");
}

int32_t Value::AsInt32() const {
  double d = AsDouble();
  double r = std::nearbyint(d);  // round half to even, as the automation conversion does
  // Tested after rounding: 2147483647.4 becomes 2147483647 and passes, 2147483647.5 becomes
  // 2147483648 and throws. The negated form also catches NaN, for which both comparisons are
  // false.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) {
    throw HostError(host_error::kOutOfRange, "overflow: number does not fit a 32-bit integer");
  }
  return static_cast<int32_t>(r);
}

bool Value::AsBool() const {
  if (auto* b = std::get_if<bool>(&data_)) return *b;
  if (auto* s = std::get_if<std::string>(&data_)) {
    std::string u = ToUpper(Trim(*s));
    if (u == "TRUE") return true;
    if (u == "FALSE") return false;
  }
  // Other texts must read as a number: "0" gives false, while one that ParseWholeNumber rejects
  // throws.
  return AsDouble() != 0.0;
}

const Value::Object& Value::AsObject() const {
  // A held null pointer fails as well, so callers can dereference the result.
  if (auto* o = std::get_if<Object>(&data_); o && *o) return *o;
  Mismatch("an object");
}

const Value::Doubles& Value::AsDoubles() const {
  if (auto* d = std::get_if<Doubles>(&data_)) return *d;
  Mismatch("an array of doubles");
}

const Value::Array& Value::AsArray() const {
  if (auto* a = std::get_if<Array>(&data_)) return *a;
  Mismatch("an array");
}

Value::Array Value::TakeArray() {
  auto* a = std::get_if<Array>(&data_);
  if (!a) Mismatch("an array");
  Array taken = std::move(*a);
  // A moved-from vector would still count as an array; the reset makes IsEmpty true.
  data_ = std::monostate();
  return taken;
}

}  // namespace zav
