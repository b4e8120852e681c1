// The AutoLISP data: nil, integers, reals, strings, symbols, lists and dotted pairs, entity
// names and functions. A Value is a small handle; lists and strings share their storage, so
// copying a Value is cheap. Symbols belong to the Interpreter that interned them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zav::lisp {

class Interpreter;
class Value;
struct Symbol;
struct Cons;
struct Function;

// An entity of a drawing, as that drawing identifies it.
struct EntityName {
  uint64_t id = 0;
  bool operator==(const EntityName&) const = default;
};

// An immutable string viewing the first `size` bytes of a buffer that it may share with
// longer strings. Appending to a string that ends where its buffer ends grows the buffer in
// place (the shorter views are unaffected), so (setq s (strcat s ...)) in a loop costs
// amortised linear time in the final length.
class String {
 public:
  String() = default;
  explicit String(std::string text);
  std::string_view View() const;
  size_t Size() const { return size_; }
  String Append(std::string_view tail) const;
  bool SameStorage(const String& other) const {
    return buffer_ == other.buffer_ && size_ == other.size_;
  }

 private:
  std::shared_ptr<std::string> buffer_;  // null for the empty string
  size_t size_ = 0;
};

enum class Type { kNil, kInt, kReal, kString, kSymbol, kList, kEntity, kFunction };

class Value {
 public:
  Value() = default;  // nil
  Value(int32_t i) : data_(i) {}
  Value(double r) : data_(r) {}
  Value(String s) : data_(std::move(s)) {}
  Value(Symbol* s) : data_(s) {}
  Value(std::shared_ptr<Cons> c) : data_(std::move(c)) {}
  Value(EntityName e) : data_(e) {}
  Value(std::shared_ptr<const Function> f) : data_(std::move(f)) {}
  static Value Text(std::string text) { return Value(String(std::move(text))); }

  Type GetType() const { return static_cast<Type>(data_.index()); }
  bool IsNil() const { return GetType() == Type::kNil; }
  bool IsCons() const { return GetType() == Type::kList; }
  bool IsList() const { return IsNil() || IsCons(); }
  bool IsNumber() const { return GetType() == Type::kInt || GetType() == Type::kReal; }
  bool IsString() const { return GetType() == Type::kString; }
  bool IsSymbol() const { return GetType() == Type::kSymbol; }
  bool IsFunction() const { return GetType() == Type::kFunction; }

  // Accessors; each requires the matching type.
  int32_t AsInt() const { return std::get<int32_t>(data_); }
  double AsReal() const { return std::get<double>(data_); }
  double AsNumber() const { return GetType() == Type::kInt ? AsInt() : AsReal(); }
  const String& AsString() const { return std::get<String>(data_); }
  Symbol* AsSymbol() const { return std::get<Symbol*>(data_); }
  const Cons& AsCons() const { return *std::get<std::shared_ptr<Cons>>(data_); }
  EntityName AsEntity() const { return std::get<EntityName>(data_); }
  const Function& AsFunction() const { return *std::get<std::shared_ptr<const Function>>(data_); }

 private:
  friend struct Cons;
  // The cons cell when this value is the only owner of it, else null.
  std::shared_ptr<Cons> TakeUniqueCons();

  std::variant<std::monostate, int32_t, double, String, Symbol*, std::shared_ptr<Cons>,
               EntityName, std::shared_ptr<const Function>>
      data_;
};

struct Cons {
  Cons(Value head, Value tail) : car(std::move(head)), cdr(std::move(tail)) {}
  // Frees long and deeply nested lists without recursion, so that no list overflows the stack.
  ~Cons();
  Cons(const Cons&) = delete;
  Cons& operator=(const Cons&) = delete;

  Value car;
  Value cdr;
};

struct Symbol {
  std::string name;  // upper case, as AutoLISP folds symbol names
  Value value;       // the current binding: global, or the innermost dynamic one
};

using BuiltinFunction = Value (*)(Interpreter&, std::span<const Value> arguments);
using SpecialForm = Value (*)(Interpreter&, const Value& operands);

// A function value: built in (arguments evaluated), a special form (operands unevaluated)
// or defined by defun or lambda (parameters and locals bound dynamically during the call).
struct Function {
  enum class Kind { kBuiltin, kSpecial, kUser };
  Kind kind = Kind::kBuiltin;
  std::string name;
  BuiltinFunction builtin = nullptr;
  SpecialForm special = nullptr;
  std::vector<Symbol*> parameters;
  std::vector<Symbol*> locals;
  Value body;  // the list of body expressions
};

Value MakeCons(Value car, Value cdr);
// The list of the given elements.
Value MakeList(std::span<const Value> elements);

// Builds a list front to back in constant time per element.
class ListBuilder {
 public:
  void Add(Value element);
  // Ends the list with `tail` instead of nil (a dotted pair or a shared tail).
  void SetTail(Value tail);
  Value Build() { return std::move(head_); }

 private:
  Value head_;
  Cons* last_ = nullptr;
};

// The elements of a list in order, for range-for. Iteration stops at the first tail that is
// not a cons: nil, or the atom ending a dotted list.
class Elements {
 public:
  struct End {};
  class Iterator {
   public:
    explicit Iterator(const Value* at) : at_(at) {}
    const Value& operator*() const { return at_->AsCons().car; }
    Iterator& operator++() {
      at_ = &at_->AsCons().cdr;
      return *this;
    }
    bool operator!=(End) const { return at_->IsCons(); }

   private:
    const Value* at_;
  };
  explicit Elements(const Value& list) : list_(list) {}
  explicit Elements(Value&&) = delete;  // the list must outlive the loop
  Iterator begin() const { return Iterator(&list_); }
  End end() const { return {}; }

 private:
  const Value& list_;
};

// The same object (eq): identical symbols, conses, strings' storage; equal numbers.
bool Eq(const Value& a, const Value& b);
// The same structure (equal): numbers within `fuzz`, strings with the same text. `max_depth`
// bounds the nesting it follows (LispError kTooDeep beyond).
bool Equal(const Value& a, const Value& b, double fuzz, int max_depth);

}  // namespace zav::lisp
