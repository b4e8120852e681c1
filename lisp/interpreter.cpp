/*
 * Runs AutoLISP forms and functions under limits on steps, data and nesting. Evaluate and Call
 * open a TopLevel, which resets the counters if no evaluation is running, and then go on to Eval
 * or Apply. Eval compiles a form and evaluates the result at once; Apply resolves a function value
 * and either calls the built-in or goes through CallUser. Variables and functions share one value
 * slot in each symbol, so a call binds its parameters by swapping that slot and restoring it
 * afterwards.
 */
#include "lisp/interpreter.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <numbers>
#include <string>
#include <utility>

#include "lisp/builtins.h"
#include "lisp/lisp_error.h"
#include "lisp/printer.h"
#include "lisp/reader.h"
#include "lisp/stack_floor.h"

namespace zav::lisp {

namespace {

// The budget is checked again at least this often, so that the data limit is seen in time.
constexpr uint64_t kRecheckSteps = 1'000'000;

}  // namespace

// Marks one top-level evaluation: a fresh budget and curve cache, and a clean state again
// however it ends. Nested entries (a built-in calling back) share the outer budget.
class Interpreter::TopLevel {
 public:
  explicit TopLevel(Interpreter& in) : in_(in), outermost_(!in.evaluating_) {
    if (!outermost_) return;
    in_.evaluating_ = true;
    in_.steps_ = 0;
    // This is the next checkpoint, not the final limit: RecheckBudget moves it forward while the
    // budget lasts.
    in_.step_limit_ = std::min(in_.limits_.max_steps, kRecheckSteps);
    // Data alive before the evaluation is not charged to it; only growth from here counts.
    in_.data_bytes_at_start_ = LiveDataBytes();
    in_.depth_ = 0;
    in_.stack_floor_ = StackFloor();
  }
  ~TopLevel() {
    if (!outermost_) return;
    in_.evaluating_ = false;
    // The drawing may change between evaluations, so no curve outlives one. last_curve_ points to
    // an object held by this cache and has to be reset with it.
    in_.curves_.clear();
    in_.last_curve_id_ = 0;
    in_.last_curve_ = nullptr;
  }
  TopLevel(const TopLevel&) = delete;
  TopLevel& operator=(const TopLevel&) = delete;

 private:
  Interpreter& in_;
  bool outermost_;
};

// depth_ already includes the refused level, so that is taken back before throwing. The message
// adds it again to tell which limit was hit: with max_depth 100, a count of 101 names the 100, a
// lower one the thread's stack.
void Interpreter::DepthGuard::TooDeep() {
  --in_.depth_;
  throw LispError(ErrorKind::kTooDeep,
                  "stack limit reached: nesting deeper than " +
                      (in_.depth_ + 1 > in_.limits_.max_depth ? std::to_string(in_.limits_.max_depth)
                                                              : "the thread's stack holds"));
}

void Interpreter::RecheckBudget() {
  // Signed, because an evaluation can free older data and end up below its start; that counts as
  // holding nothing.
  const int64_t growth = LiveDataBytes() - data_bytes_at_start_;
  const uint64_t held = growth > 0 ? static_cast<uint64_t>(growth) : 0;
  if (held > limits_.max_data_bytes) {
    throw LispError(ErrorKind::kDataBudget, "evaluation stopped holding more than " +
                                                std::to_string(limits_.max_data_bytes) + " bytes of data");
  }
  // Holding data earns extra steps: with max_steps 1000 and steps_per_byte 2, 500 bytes held allow
  // 2000 steps. The allowance shrinks again when data is freed.
  const uint64_t allowed = limits_.max_steps + limits_.steps_per_byte * held;
  if (steps_ > allowed) {
    throw LispError(ErrorKind::kStepBudget,
                    "evaluation stopped after " + std::to_string(allowed) + " steps");
  }
  step_limit_ = std::min(allowed, steps_ + kRecheckSteps);
}

namespace {

// The dynamic bindings of one call: each symbol's previous value is saved on entry and put
// back on exit, on an error too.
class Bindings {
 public:
  Bindings() = default;
  Bindings(const Bindings&) = delete;
  Bindings& operator=(const Bindings&) = delete;
  ~Bindings() {
    // Restored in reverse, so that a symbol bound twice in one call ends with the value it had
    // before the first binding.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) it->first->value = std::move(it->second);
  }
  void Bind(Symbol* symbol, Value value) {
    saved_.emplace_back(symbol, std::move(symbol->value));
    symbol->value = std::move(value);
  }

 private:
  boost::container::small_vector<std::pair<Symbol*, Value>, 4> saved_;
};

}  // namespace

// t_ is initialized from symbols_, so symbols_ must be declared before it in the class.
Interpreter::Interpreter(Drawing* drawing, Limits limits)
    : t_(symbols_.Intern("T")), drawing_(drawing), limits_(limits) {
  // T is a variable whose value is itself, so evaluating it gives T.
  t_->value = Value(t_);
  symbols_.Intern("PI")->value = Value(std::numbers::pi);
  InstallSpecialForms(*this);
  InstallArithmetic(*this);
  InstallStrings(*this);
  InstallLists(*this);
  InstallEvaluation(*this);
  InstallCurves(*this);
}

Value Interpreter::Read(std::string_view text) { return ReadFirst(text, symbols_, limits_.max_depth); }

Value Interpreter::Evaluate(const Value& form) {
  TopLevel top(*this);
  return Eval(form);
}

Value Interpreter::Call(const Value& function, std::span<const Value> arguments) {
  TopLevel top(*this);
  return Apply(function, arguments);
}

// Find, unlike Intern, adds no symbol when the name is unknown; that case and a value that is no
// function both give nil.
Value Interpreter::FunctionNamed(std::string_view name) {
  Symbol* symbol = symbols_.Find(name);
  return symbol && symbol->value.IsFunction() ? symbol->value : Value();
}

void Interpreter::Define(std::string_view name, BuiltinFunction function) {
  auto* f = new Function();
  f->kind = Function::Kind::kBuiltin;
  f->name = FoldSymbolName(name);
  f->builtin = function;
  symbols_.Intern(name)->value = Value::Adopt(f);
}

void Interpreter::DefineSpecial(std::string_view name, SpecialForm form) {
  auto* f = new Function();
  f->kind = Function::Kind::kSpecial;
  f->name = FoldSymbolName(name);
  f->special = form;
  symbols_.Intern(name)->value = Value::Adopt(f);
}

// A null answer is cached too, so the drawing is asked at most once per entity and evaluation.
const Curve* Interpreter::FindCurve(EntityName entity) {
  if (!drawing_) return nullptr;
  auto [it, added] = curves_.try_emplace(entity.id);
  if (added) it->second = drawing_->CurveOf(entity);
  last_curve_id_ = entity.id;
  last_curve_ = it->second.get();
  return last_curve_;
}

Value Interpreter::Eval(const Value& form) { return Compiler(*this).Compile(form)->Evaluate(*this); }

namespace {

bool IsLambdaList(const Value& v) {
  return v.IsCons() && v.AsCons().car.IsSymbol() && v.AsCons().car.AsSymbol()->name == "LAMBDA";
}

}  // namespace

Value Interpreter::Apply(const Value& designator, std::span<const Value> arguments) {
  // Held by value: the function stays alive even if its own body gives the symbol a new value
  // during the call.
  Value function = designator.IsSymbol() ? designator.AsSymbol()->value
                                         : IsLambdaList(designator) ? Eval(designator) : designator;
  // Special forms are refused here because the arguments are already values, not forms.
  if (!function.IsFunction() || function.AsFunction().kind == Function::Kind::kSpecial) {
    throw LispError(ErrorKind::kBadFunction, "bad function: " + PrintShort(designator));
  }
  const Function& f = function.AsFunction();
  if (f.kind == Function::Kind::kBuiltin) return f.builtin(*this, arguments);
  DepthGuard depth(*this);
  return CallUser(f, arguments);
}

// Adds no depth guard and does not check for special forms, unlike Apply; both are up to the
// caller.
Value Interpreter::CallFunction(const Function& function, std::span<const Value> arguments) {
  return function.kind == Function::Kind::kBuiltin ? function.builtin(*this, arguments)
                                                   : CallUser(function, arguments);
}

Value Interpreter::CallUser(const Function& function, std::span<const Value> arguments) {
  if (arguments.size() < function.parameters.size()) {
    throw LispError(ErrorKind::kTooFewArguments, "too few arguments");
  }
  if (arguments.size() > function.parameters.size()) {
    throw LispError(ErrorKind::kTooManyArguments, "too many arguments");
  }
  // Compiled on the first call and kept in the function for later ones.
  if (!function.compiled_body) function.compiled_body = Compiler(*this).CompileBody(function.body);
  Bindings bindings;
  for (size_t i = 0; i < arguments.size(); ++i) bindings.Bind(function.parameters[i], arguments[i]);
  // Locals are bound after the parameters, so a name that is both starts as nil.
  for (Symbol* local : function.locals) bindings.Bind(local, Value());
  // The result is complete before the bindings are undone, so a body may return the value of its
  // own local.
  return function.compiled_body->Run(*this);
}

}  // namespace zav::lisp
