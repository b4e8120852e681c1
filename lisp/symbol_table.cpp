/*
 * Interns symbols under their upper-cased names: both lookups fold first, so "foo" and "FOO" lead
 * to one Symbol, which can be compared by pointer.
 */
#include "lisp/symbol_table.h"

namespace zav::lisp {

std::string FoldSymbolName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

Symbol* SymbolTable::Intern(std::string_view name) {
  std::string folded = FoldSymbolName(name);
  auto [it, added] = symbols_.try_emplace(folded);
  // A new entry starts as a null pointer and is filled here; an existing symbol keeps its address
  // and value.
  if (added) it->second = std::make_unique<Symbol>(Symbol{folded, Value()});
  return it->second.get();
}

Symbol* SymbolTable::Find(std::string_view name) const {
  auto it = symbols_.find(FoldSymbolName(name));
  return it == symbols_.end() ? nullptr : it->second.get();
}

}  // namespace zav::lisp
