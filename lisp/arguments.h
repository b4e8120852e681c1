// Argument checks shared by the built-in functions: counts and types, each failing with the
// AutoLISP error that names the expected kind and the value given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "lisp/value.h"

namespace zav::lisp {

// kTooFewArguments when `count` is below `min`, else kTooManyArguments.
[[noreturn]] void WrongArgumentCount(size_t count, size_t min);
// "bad argument type: <predicate> <value>".
[[noreturn]] void BadArgumentType(std::string_view predicate, const Value& value);
// "bad argument value: <what> <value>".
[[noreturn]] void BadArgumentValue(std::string_view what, const Value& value);

// The checks are inline: every call of a built-in function makes some.

// Fails with kTooFewArguments / kTooManyArguments outside [min, max].
inline void ExpectCount(std::span<const Value> arguments, size_t min, size_t max) {
  if (arguments.size() < min || arguments.size() > max) WrongArgumentCount(arguments.size(), min);
}
inline constexpr size_t kAnyCount = static_cast<size_t>(-1);

// Integer or real.
inline double NumberArgument(const Value& value) {
  if (!value.IsNumber()) BadArgumentType("numberp:", value);
  return value.AsNumber();
}

// Integer only.
inline int32_t IntegerArgument(const Value& value) {
  if (value.GetType() != Type::kInt) BadArgumentType("fixnump:", value);
  return value.AsInt();
}

inline std::string_view StringArgument(const Value& value) {
  if (!value.IsString()) BadArgumentType("stringp", value);
  return value.TextView();
}

// Nil or a cons.
inline const Value& ListArgument(const Value& value) {
  if (!value.IsList()) BadArgumentType("listp", value);
  return value;
}

inline Symbol* SymbolArgument(const Value& value) {
  if (!value.IsSymbol()) BadArgumentType("symbolp", value);
  return value.AsSymbol();
}

}  // namespace zav::lisp
