// The AutoLISP error: what ends an evaluation (unreadable text, unknown function, wrong
// argument, division by zero, a spent budget of steps or data, too deep a nesting). The kind lets
// callers and tests tell errors apart without parsing messages.
#pragma once

#include <string>

#include "common/errors.h"

namespace zav::lisp {

enum class ErrorKind {
  kRead,               // text that is not AutoLISP: unbalanced parentheses, open string
  kNoFunction,         // a call of a symbol that names no function
  kBadFunction,        // a call of something that is not a function
  kBadArgumentType,    // an argument of the wrong type
  kBadArgumentValue,   // an argument of the right type outside its range
  kTooFewArguments,
  kTooManyArguments,
  kDivideByZero,
  kOverflow,           // an integer result outside 32 bits
  kConstant,           // an attempt to set nil or T
  kStepBudget,         // the evaluation took more steps than allowed
  kDataBudget,         // the evaluation built and held more data than allowed
  kTooDeep,            // nesting or recursion deeper than allowed
};

// The short name of a kind, as tests and golden files spell it ("divide-by-zero").
const char* ErrorKindName(ErrorKind kind);

class LispError : public Error {
 public:
  LispError(ErrorKind kind, const std::string& message) : Error(message), kind_(kind) {}
  ErrorKind Kind() const { return kind_; }

 private:
  ErrorKind kind_;
};

}  // namespace zav::lisp
