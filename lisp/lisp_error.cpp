/*
 * Maps an ErrorKind to a string literal, which stays valid for the whole run and is not to be
 * freed.
 */
#include "lisp/lisp_error.h"

namespace zav::lisp {

const char* ErrorKindName(ErrorKind kind) {
  // There is no default case, so compilers that check enum switches can warn when a new kind lacks
  // a name. The return after it serves values outside the enumerators.
  switch (kind) {
    case ErrorKind::kRead: return "read";
    case ErrorKind::kNoFunction: return "no-function";
    case ErrorKind::kBadFunction: return "bad-function";
    case ErrorKind::kBadArgumentType: return "bad-argument-type";
    case ErrorKind::kBadArgumentValue: return "bad-argument-value";
    case ErrorKind::kTooFewArguments: return "too-few-arguments";
    case ErrorKind::kTooManyArguments: return "too-many-arguments";
    case ErrorKind::kDivideByZero: return "divide-by-zero";
    case ErrorKind::kOverflow: return "overflow";
    case ErrorKind::kConstant: return "constant";
    case ErrorKind::kStepBudget: return "step-budget";
    case ErrorKind::kDataBudget: return "data-budget";
    case ErrorKind::kTooDeep: return "too-deep";
  }
  return "unknown";
}

}  // namespace zav::lisp
