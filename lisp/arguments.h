// Argument checks shared by the built-in functions: counts and types, each failing with the
// AutoLISP error that names the expected kind and the value given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "lisp/value.h"

namespace zav::lisp {

// Fails with kTooFewArguments / kTooManyArguments outside [min, max].
void ExpectCount(std::span<const Value> arguments, size_t min, size_t max);
inline constexpr size_t kAnyCount = static_cast<size_t>(-1);

// "bad argument type: <predicate> <value>".
[[noreturn]] void BadArgumentType(std::string_view predicate, const Value& value);
// "bad argument value: <what> <value>".
[[noreturn]] void BadArgumentValue(std::string_view what, const Value& value);

double NumberArgument(const Value& value);         // integer or real
int32_t IntegerArgument(const Value& value);       // integer only
std::string_view StringArgument(const Value& value);
const Value& ListArgument(const Value& value);     // nil or a cons
Symbol* SymbolArgument(const Value& value);

}  // namespace zav::lisp
