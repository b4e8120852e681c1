// The symbols of one AutoLISP namespace. Names are folded to upper case, as AutoLISP reads
// them; each symbol lives as long as its table, so Symbol pointers stay valid until then.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lisp/value.h"

namespace zav::lisp {

// The name as AutoLISP folds it: ASCII letters upper-cased, other bytes kept.
std::string FoldSymbolName(std::string_view name);

class SymbolTable {
 public:
  // The symbol of that name, created (unbound, value nil) when new.
  Symbol* Intern(std::string_view name);
  // The symbol of that name, or null when none was interned.
  Symbol* Find(std::string_view name) const;

 private:
  std::unordered_map<std::string, std::unique_ptr<Symbol>> symbols_;
};

}  // namespace zav::lisp
