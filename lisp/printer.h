// The printed form of AutoLISP values, as prin1 writes them: strings quoted with their
// escapes, symbols in upper case, reals with six significant digits, lists in parentheses.
#pragma once

#include <string>

#include "lisp/value.h"

namespace zav::lisp {

// `max_depth` bounds the nesting of lists it follows (LispError kTooDeep beyond).
std::string Print(const Value& value, int max_depth = 10000);

// An abbreviated print for messages: never throws, at most about a line long.
std::string PrintShort(const Value& value);

}  // namespace zav::lisp
