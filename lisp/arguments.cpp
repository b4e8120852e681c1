/*
 * Throws the errors of failed argument checks, the type and value errors with a short print of the
 * offending value.
 */
#include "lisp/arguments.h"

#include <string>

#include "lisp/lisp_error.h"
#include "lisp/printer.h"

namespace zav::lisp {

void WrongArgumentCount(size_t count, size_t min) {
  // A count at or above min falls through to the other error, so callers must have found the count
  // out of range first.
  if (count < min) throw LispError(ErrorKind::kTooFewArguments, "too few arguments");
  throw LispError(ErrorKind::kTooManyArguments, "too many arguments");
}

void BadArgumentType(std::string_view predicate, const Value& value) {
  throw LispError(ErrorKind::kBadArgumentType,
                  "bad argument type: " + std::string(predicate) + " " + PrintShort(value));
}

void BadArgumentValue(std::string_view what, const Value& value) {
  throw LispError(ErrorKind::kBadArgumentValue,
                  "bad argument value: " + std::string(what) + " " + PrintShort(value));
}

}  // namespace zav::lisp
