// One AutoLISP namespace and its evaluator: the global symbols (functions defined by one
// evaluation are seen by the next), dynamic binding of parameters and locals, and the limits
// (steps, data held, nesting depth) that end a runaway evaluation with an error instead of a
// hang or a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>

#include "lisp/drawing.h"
#include "lisp/node.h"
#include "lisp/symbol_table.h"
#include "lisp/value.h"

namespace zav::lisp {

struct Limits {
  // Evaluation steps (one per evaluated expression) allowed in one top-level evaluation,
  // besides `steps_per_byte` for every byte of data the evaluation has built and still holds:
  // work that keeps producing results (a text of points growing by some 50 bytes per point
  // in about 20 steps) is never stopped, a loop that produces nothing ends.
  uint64_t max_steps = 100'000'000;
  uint64_t steps_per_byte = 2;
  // The data one evaluation may build and hold (strings, lists), so that a runaway that keeps
  // growing ends with an error before the machine runs out of memory.
  uint64_t max_data_bytes = uint64_t{8} << 30;
  // Nesting of calls and of read or printed lists. Deeper calls are refused earlier when the
  // thread's stack would not hold them (sanitizer builds have larger frames).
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
  // Evaluates one expression with a fresh budget; LispError on an AutoLISP error.
  Value Evaluate(const Value& form);
  // Calls a function with these (evaluated) arguments, with a fresh budget.
  Value Call(const Value& function, std::span<const Value> arguments);
  // The function value that `name` holds in this namespace, or nil.
  Value FunctionNamed(std::string_view name);

  const Limits& GetLimits() const { return limits_; }
  SymbolTable& Symbols() { return symbols_; }
  Value True() const { return Value(t_); }

  // For the built-in functions: evaluation of data as code within the current budget.
  Value Eval(const Value& form);
  // Calls a function value, the function a symbol names, or a (lambda ...) list.
  Value Apply(const Value& function, std::span<const Value> arguments);
  void Define(std::string_view name, BuiltinFunction function);
  void DefineSpecial(std::string_view name, SpecialForm form);
  Drawing* GetDrawing() const { return drawing_; }
  // The curve of an entity, kept for the rest of the evaluation; null when it is none.
  const Curve* CurveOf(EntityName entity) {
    // A loop asks for the same curve again and again: the last one is at hand.
    if (last_curve_ && entity.id == last_curve_id_) return last_curve_;
    return FindCurve(entity);
  }

  // For compiled code: the step of one expression, and the nesting of one call.
  void CountStep() {
    if (++steps_ > step_limit_) RecheckBudget();
  }
  class DepthGuard;
  // Calls a function value with evaluated arguments (built in or defined).
  Value CallFunction(const Function& function, std::span<const Value> arguments);

 private:
  class TopLevel;
  Value CallUser(const Function& function, std::span<const Value> arguments);
  void RecheckBudget();
  const Curve* FindCurve(EntityName entity);

  SymbolTable symbols_;
  Symbol* t_;
  Drawing* drawing_;
  Limits limits_;
  uint64_t steps_ = 0;
  uint64_t step_limit_ = 0;
  int64_t data_bytes_at_start_ = 0;
  int depth_ = 0;
  const char* stack_floor_ = nullptr;  // calls below this address are refused
  bool evaluating_ = false;
  std::unordered_map<uint64_t, std::shared_ptr<const Curve>> curves_;
  uint64_t last_curve_id_ = 0;
  const Curve* last_curve_ = nullptr;
};

// One level of nesting: a list form being evaluated or a function being called. Fails with
// kTooDeep beyond the depth limit or where the thread's stack runs short.
class Interpreter::DepthGuard {
 public:
  explicit DepthGuard(Interpreter& in) : in_(in) {
    if (++in_.depth_ > in_.limits_.max_depth ||
        static_cast<const char*>(__builtin_frame_address(0)) < in_.stack_floor_) {
      TooDeep();
    }
  }
  ~DepthGuard() { --in_.depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  [[noreturn]] void TooDeep();
  Interpreter& in_;
};

inline Value Node::Evaluate(Interpreter& in) const {
  in.CountStep();
  return Run(in);
}

inline Value Operand::Evaluate(Interpreter& in) const {
  in.CountStep();
  if (symbol_) return symbol_->value;
  if (code_) return code_->Run(in);
  return constant_;
}

}  // namespace zav::lisp
