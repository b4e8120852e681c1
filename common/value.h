// The value that crosses the host boundary: what a late-bound member takes and gives
// (empty, boolean, numbers, text, arrays, automation objects). Texts are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace zav {
namespace host {
class Automation;
}

class Value {
 public:
  using Object = std::shared_ptr<host::Automation>;
  using Array = std::vector<Value>;
  using Doubles = std::vector<double>;

  Value() = default;
  Value(bool b) : data_(b) {}
  Value(int16_t i) : data_(i) {}
  Value(int32_t i) : data_(i) {}
  Value(double d) : data_(d) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(Doubles d) : data_(std::move(d)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(data_); }
  bool IsText() const { return std::holds_alternative<std::string>(data_); }
  bool IsNumber() const;
  bool IsObject() const { return std::holds_alternative<Object>(data_); }

  // Conversions in the automation manner; each throws HostError (type mismatch) when the
  // value cannot be converted. Empty converts to "", 0 and false.
  std::string AsText() const;      // numbers with a point and up to 15 significant digits
  double AsDouble() const;
  int32_t AsInt32() const;
  bool AsBool() const;
  const Object& AsObject() const;  // a held object; empty and others fail
  const Doubles& AsDoubles() const;
  const Array& AsArray() const;
  Array TakeArray();  // the array moved out, leaving this empty; others fail as AsArray

  const auto& Data() const { return data_; }
  bool operator==(const Value&) const = default;

 private:
  std::variant<std::monostate, bool, int16_t, int32_t, double, std::string, Doubles, Array, Object> data_;
};

}  // namespace zav
