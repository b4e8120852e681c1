#include "lisp/arguments.h"

#include <string>

#include "lisp/lisp_error.h"
#include "lisp/printer.h"

namespace zav::lisp {

void ExpectCount(std::span<const Value> arguments, size_t min, size_t max) {
  if (arguments.size() < min) throw LispError(ErrorKind::kTooFewArguments, "too few arguments");
  if (arguments.size() > max) throw LispError(ErrorKind::kTooManyArguments, "too many arguments");
}

void BadArgumentType(std::string_view predicate, const Value& value) {
  throw LispError(ErrorKind::kBadArgumentType,
                  "bad argument type: " + std::string(predicate) + " " + PrintShort(value));
}

void BadArgumentValue(std::string_view what, const Value& value) {
  throw LispError(ErrorKind::kBadArgumentValue,
                  "bad argument value: " + std::string(what) + " " + PrintShort(value));
}

double NumberArgument(const Value& value) {
  if (!value.IsNumber()) BadArgumentType("numberp:", value);
  return value.AsNumber();
}

int32_t IntegerArgument(const Value& value) {
  if (value.GetType() != Type::kInt) BadArgumentType("fixnump:", value);
  return value.AsInt();
}

std::string_view StringArgument(const Value& value) {
  if (!value.IsString()) BadArgumentType("stringp", value);
  return value.TextView();
}

const Value& ListArgument(const Value& value) {
  if (!value.IsList()) BadArgumentType("listp", value);
  return value;
}

Symbol* SymbolArgument(const Value& value) {
  if (!value.IsSymbol()) BadArgumentType("symbolp", value);
  return value.AsSymbol();
}

}  // namespace zav::lisp
