// One AutoLISP namespace and its evaluator: the global symbols (functions defined by one
// evaluation are seen by the next), dynamic binding of parameters and locals, and the limits
// (steps, nesting depth) that end a runaway evaluation with an error instead of a hang or a crash.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>

#include "lisp/drawing.h"
#include "lisp/symbol_table.h"
#include "lisp/value.h"

namespace zav::lisp {

struct Limits {
  // Evaluation steps (one per evaluated expression) allowed in one top-level evaluation;
  // segmenting a path into a million points takes about 27 million.
  uint64_t max_steps = 100'000'000;
  // Nesting of calls and of read or printed lists; well inside the stack of a thread.
  int max_depth = 2000;
};

class Interpreter {
 public:
  // `drawing` (may be null: handent then finds nothing) must outlive the interpreter.
  explicit Interpreter(Drawing* drawing = nullptr, Limits limits = {});
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // The first expression of a text, nil for a text with none. LispError when unreadable.
  Value Read(std::string_view text);
  // Evaluates one expression with a fresh step budget; LispError on an AutoLISP error.
  Value Evaluate(const Value& form);
  // Calls a function with these (evaluated) arguments, with a fresh step budget.
  Value Call(const Value& function, std::span<const Value> arguments);
  // The function value that `name` holds in this namespace, or nil.
  Value FunctionNamed(std::string_view name);

  const Limits& GetLimits() const { return limits_; }
  SymbolTable& Symbols() { return symbols_; }
  Value True() const { return Value(t_); }

  // For the built-in functions and special forms: evaluation within the current budget.
  Value Eval(const Value& form);
  // Calls a function value, the function a symbol names, or a (lambda ...) list.
  Value Apply(const Value& function, std::span<const Value> arguments);
  Value EvalBody(const Value& body);  // each expression in turn; the last one's value
  void Define(std::string_view name, BuiltinFunction function);
  void DefineSpecial(std::string_view name, SpecialForm form);
  Drawing* GetDrawing() const { return drawing_; }
  // The curve of an entity, kept for the rest of the evaluation; null when it is none.
  std::shared_ptr<const Curve> CurveOf(EntityName entity);

 private:
  class TopLevel;
  class DepthGuard;
  Value EvalCall(const Cons& call);
  Value FunctionValue(const Value& designator);
  Value CallUser(const Function& function, std::span<const Value> arguments);

  SymbolTable symbols_;
  Symbol* t_;
  Drawing* drawing_;
  Limits limits_;
  uint64_t steps_ = 0;
  int depth_ = 0;
  bool evaluating_ = false;
  std::unordered_map<uint64_t, std::shared_ptr<const Curve>> curves_;
};

}  // namespace zav::lisp
