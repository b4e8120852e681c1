// The AutoLISP data: nil, integers, reals, strings, symbols, lists and dotted pairs, entity
// names and functions. A Value is a small handle; lists, strings and functions share their
// storage through a count of holders, so copying a Value is cheap. The count is not atomic:
// the values of one interpreter are used by one thread at a time. Symbols belong to the
// Interpreter that interned them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zav::lisp {

class Interpreter;
class Value;
class Node;
struct Symbol;
struct Cons;
struct Function;
struct StringBuffer;

// An entity of a drawing, as that drawing identifies it.
struct EntityName {
  uint64_t id = 0;
  bool operator==(const EntityName&) const = default;
};

// The balance of the bytes of AutoLISP data (string buffers, list cells, functions) made minus
// freed on this thread; its growth during an evaluation is the data the evaluation holds, with
// which the evaluation budget grows.
int64_t LiveDataBytes();

// What lists, strings and functions share: the count of the values holding them.
struct Shared {
  mutable uint32_t holders = 1;
};

// A string's bytes: short texts (most rtos results) in the block itself, longer ones on the heap.
struct StringBuffer : Shared {
  static constexpr size_t kInlineCapacity = 32;
  size_t used = 0;  // bytes written so far; views see a prefix of them
  size_t capacity = kInlineCapacity;
  char* data = inline_data;
  char inline_data[kInlineCapacity];

  static void* operator new(size_t size);
  static void operator delete(void* block);
};

// An immutable string viewing the first `size` bytes of a buffer that it may share with
// longer strings. Appending to a string that ends where its buffer ends grows the buffer in
// place (the shorter views are unaffected), so (setq s (strcat s ...)) in a loop costs
// amortised linear time in the final length.
class String {
 public:
  String() = default;
  explicit String(std::string_view text);
  String(const String& other);
  String(String&& other) noexcept;
  String& operator=(String other) noexcept;
  ~String();

  std::string_view View() const { return buffer_ ? std::string_view(buffer_->data, size_) : std::string_view(); }
  size_t Size() const { return size_; }
  // This text followed by the texts of `tails` (string values), in one growth of the buffer.
  String Append(std::span<const Value> tails) const;
  bool SameStorage(const String& other) const { return buffer_ == other.buffer_ && size_ == other.size_; }

 private:
  friend class Value;
  StringBuffer* buffer_ = nullptr;  // null for the empty string
  size_t size_ = 0;
};

// The kinds from kString on hold shared storage.
enum class Type : uint8_t { kNil, kInt, kReal, kSymbol, kEntity, kString, kList, kFunction };

class Value {
 public:
  Value() {}  // nil
  Value(int32_t i) : type_(Type::kInt) { int_ = i; }
  Value(double r) : type_(Type::kReal) { real_ = r; }
  Value(String s);
  Value(Symbol* s) : type_(Type::kSymbol) { symbol_ = s; }
  Value(EntityName e) : type_(Type::kEntity) { entity_ = e.id; }
  static Value Text(std::string_view text);
  // Takes one hold of a cell or function (the caller's, as counted at its creation).
  static Value Adopt(Cons* cons);
  static Value Adopt(const Function* function);

  Value(const Value& other) : type_(other.type_), bits_(other.bits_), size_(other.size_) {
    if (HoldsShared()) ++shared_->holders;
  }
  Value(Value&& other) noexcept : type_(other.type_), bits_(other.bits_), size_(other.size_) {
    other.type_ = Type::kNil;
    other.bits_ = 0;
  }
  Value& operator=(const Value& other) {
    if (other.HoldsShared()) ++other.shared_->holders;
    Release();
    type_ = other.type_;
    bits_ = other.bits_;
    size_ = other.size_;
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    if (this != &other) {
      Release();
      type_ = other.type_;
      bits_ = other.bits_;
      size_ = other.size_;
      other.type_ = Type::kNil;
      other.bits_ = 0;
    }
    return *this;
  }
  ~Value() { Release(); }

  Type GetType() const { return type_; }
  bool IsNil() const { return type_ == Type::kNil; }
  bool IsCons() const { return type_ == Type::kList; }
  bool IsList() const { return IsNil() || IsCons(); }
  bool IsNumber() const { return type_ == Type::kInt || type_ == Type::kReal; }
  bool IsString() const { return type_ == Type::kString; }
  bool IsSymbol() const { return type_ == Type::kSymbol; }
  bool IsFunction() const { return type_ == Type::kFunction; }

  // Accessors; each requires the matching type.
  int32_t AsInt() const { return int_; }
  double AsReal() const { return real_; }
  double AsNumber() const { return type_ == Type::kInt ? int_ : real_; }
  String AsString() const;
  // The text of a string.
  std::string_view TextView() const {
    return shared_ ? std::string_view(static_cast<const StringBuffer*>(shared_)->data, size_) : std::string_view();
  }
  Symbol* AsSymbol() const { return symbol_; }
  const Cons& AsCons() const;
  EntityName AsEntity() const { return EntityName{entity_}; }
  const Function& AsFunction() const;

 private:
  friend struct Cons;
  Value(Type type, const Shared* shared) : type_(type) { shared_ = shared; }
  // The cell when this value is its only holder (this value becomes nil), else null.
  Cons* TakeUniqueCons();
  bool HoldsShared() const { return type_ >= Type::kString && shared_ != nullptr; }
  void Release() {
    if (HoldsShared() && --shared_->holders == 0) Destroy();
  }
  void Destroy();  // of the shared object whose last holder this was

  Type type_ = Type::kNil;
  union {
    uint64_t bits_ = 0;
    int32_t int_;
    double real_;
    Symbol* symbol_;
    uint64_t entity_;
    const Shared* shared_;  // string buffer (null for ""), cons cell or function
  };
  size_t size_ = 0;  // of a string: the bytes it views
};

struct Cons : Shared {
  Cons(Value head, Value tail) : car(std::move(head)), cdr(std::move(tail)) {}
  // Frees long and deeply nested lists without recursion, so that no list overflows the stack.
  ~Cons();
  Cons(const Cons&) = delete;
  Cons& operator=(const Cons&) = delete;
  static void* operator new(size_t size);
  static void operator delete(void* cell);

  Value car;
  Value cdr;
};

struct Symbol {
  std::string name;  // upper case, as AutoLISP folds symbol names
  Value value;       // the current binding: global, or the innermost dynamic one
};

using BuiltinFunction = Value (*)(Interpreter&, std::span<const Value> arguments);
class Compiler;
// Turns the operands of a special form into the code that evaluates the form.
using SpecialForm = std::unique_ptr<Node> (*)(Compiler&, const Value& operands);

// A function value: built in (arguments evaluated), a special form (operands unevaluated)
// or defined by defun or lambda (parameters and locals bound dynamically during the call).
struct Function : Shared {
  Function();
  ~Function();
  Function(const Function&) = delete;
  Function& operator=(const Function&) = delete;

  enum class Kind { kBuiltin, kSpecial, kUser };
  Kind kind = Kind::kBuiltin;
  std::string name;
  BuiltinFunction builtin = nullptr;
  SpecialForm special = nullptr;
  std::vector<Symbol*> parameters;
  std::vector<Symbol*> locals;
  Value body;  // the list of body expressions
  // The body compiled at the first call.
  mutable std::unique_ptr<Node> compiled_body;
};

inline Value MakeCons(Value car, Value cdr);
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

inline Value Value::Adopt(Cons* cons) { return Value(Type::kList, cons); }
inline Value Value::Adopt(const Function* function) { return Value(Type::kFunction, function); }
inline Value MakeCons(Value car, Value cdr) { return Value::Adopt(new Cons(std::move(car), std::move(cdr))); }
inline const Cons& Value::AsCons() const { return *static_cast<const Cons*>(shared_); }
inline const Function& Value::AsFunction() const { return *static_cast<const Function*>(shared_); }

// The same object (eq): identical symbols, conses, strings' storage; equal numbers.
bool Eq(const Value& a, const Value& b);
// The same structure (equal): numbers within `fuzz`, strings with the same text. `max_depth`
// bounds the nesting it follows (LispError kTooDeep beyond).
bool Equal(const Value& a, const Value& b, double fuzz, int max_depth);

}  // namespace zav::lisp
