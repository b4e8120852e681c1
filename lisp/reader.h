// The AutoLISP reader: turns text into an expression. Knows lists, dotted pairs, 'quote,
// strings with backslash escapes, integers, reals, symbols, and ; and ;| |; comments.
#pragma once

#include <string_view>
#include <vector>

#include "lisp/symbol_table.h"
#include "lisp/value.h"

namespace zav::lisp {

// The first expression of `text`, its symbols interned in `symbols`; nil when the text holds
// no expression (blank, or comments only). What follows the first expression is not read.
// Unreadable text, or lists nested deeper than `max_depth`, throw LispError (kRead, kTooDeep)
// naming the line and column.
Value ReadFirst(std::string_view text, SymbolTable& symbols, int max_depth = 10000);

// Every expression of `text` in order, as a file of AutoLISP code is read when it is loaded:
// the same errors as ReadFirst, and a right parenthesis closing nothing is one of them.
std::vector<Value> ReadAll(std::string_view text, SymbolTable& symbols, int max_depth = 10000);

}  // namespace zav::lisp
