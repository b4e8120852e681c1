#include "lisp/interpreter.h"

#include <boost/container/small_vector.hpp>
#include <numbers>
#include <string>
#include <utility>

#include "lisp/builtins.h"
#include "lisp/lisp_error.h"
#include "lisp/printer.h"
#include "lisp/reader.h"

namespace zav::lisp {

using Arguments = boost::container::small_vector<Value, 6>;

// Marks one top-level evaluation: a fresh step budget and curve cache, and a clean state
// again however it ends. Nested entries (a built-in calling back) share the outer budget.
class Interpreter::TopLevel {
 public:
  explicit TopLevel(Interpreter& in) : in_(in), outermost_(!in.evaluating_) {
    if (!outermost_) return;
    in_.evaluating_ = true;
    in_.steps_ = 0;
    in_.depth_ = 0;
  }
  ~TopLevel() {
    if (!outermost_) return;
    in_.evaluating_ = false;
    in_.curves_.clear();
  }
  TopLevel(const TopLevel&) = delete;
  TopLevel& operator=(const TopLevel&) = delete;

 private:
  Interpreter& in_;
  bool outermost_;
};

class Interpreter::DepthGuard {
 public:
  explicit DepthGuard(Interpreter& in) : in_(in) {
    if (++in_.depth_ > in_.limits_.max_depth) {
      --in_.depth_;
      throw LispError(ErrorKind::kTooDeep, "stack limit reached: nesting deeper than " +
                                               std::to_string(in_.limits_.max_depth));
    }
  }
  ~DepthGuard() { --in_.depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  Interpreter& in_;
};

namespace {

// The dynamic bindings of one call: each symbol's previous value is saved on entry and put
// back on exit, on an error too.
class Bindings {
 public:
  Bindings() = default;
  Bindings(const Bindings&) = delete;
  Bindings& operator=(const Bindings&) = delete;
  ~Bindings() {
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

Interpreter::Interpreter(Drawing* drawing, Limits limits)
    : t_(symbols_.Intern("T")), drawing_(drawing), limits_(limits) {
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

Value Interpreter::FunctionNamed(std::string_view name) {
  Symbol* symbol = symbols_.Find(name);
  return symbol && symbol->value.IsFunction() ? symbol->value : Value();
}

void Interpreter::Define(std::string_view name, BuiltinFunction function) {
  auto f = std::make_shared<Function>();
  f->kind = Function::Kind::kBuiltin;
  f->name = FoldSymbolName(name);
  f->builtin = function;
  symbols_.Intern(name)->value = Value(std::shared_ptr<const Function>(std::move(f)));
}

void Interpreter::DefineSpecial(std::string_view name, SpecialForm form) {
  auto f = std::make_shared<Function>();
  f->kind = Function::Kind::kSpecial;
  f->name = FoldSymbolName(name);
  f->special = form;
  symbols_.Intern(name)->value = Value(std::shared_ptr<const Function>(std::move(f)));
}

std::shared_ptr<const Curve> Interpreter::CurveOf(EntityName entity) {
  if (!drawing_) return nullptr;
  auto [it, added] = curves_.try_emplace(entity.id);
  if (added) it->second = drawing_->CurveOf(entity);
  return it->second;
}

Value Interpreter::Eval(const Value& form) {
  if (++steps_ > limits_.max_steps) {
    throw LispError(ErrorKind::kStepBudget, "evaluation stopped after " +
                                                std::to_string(limits_.max_steps) + " steps");
  }
  switch (form.GetType()) {
    case Type::kSymbol: return form.AsSymbol()->value;
    case Type::kList: return EvalCall(form.AsCons());
    default: return form;
  }
}

Value Interpreter::EvalBody(const Value& body) {
  Value result;
  for (const Value& expression : Elements(body)) result = Eval(expression);
  return result;
}

Value Interpreter::EvalCall(const Cons& call) {
  DepthGuard depth(*this);
  // The function value is held for the whole call, since evaluating the arguments may
  // redefine the symbol that named it.
  Value function;
  if (call.car.IsSymbol()) {
    function = call.car.AsSymbol()->value;
    if (function.IsNil()) {
      throw LispError(ErrorKind::kNoFunction, "no function definition: " + call.car.AsSymbol()->name);
    }
  } else if (call.car.IsCons()) {
    function = Eval(call.car);  // ((lambda (x) ...) 1) or ((car fs) 1)
  } else {
    function = call.car;
  }
  if (!function.IsFunction()) {
    throw LispError(ErrorKind::kBadFunction, "bad function: " + PrintShort(function));
  }
  const Function& f = function.AsFunction();
  if (f.kind == Function::Kind::kSpecial) return f.special(*this, call.cdr);
  Arguments arguments;
  for (const Value& operand : Elements(call.cdr)) arguments.push_back(Eval(operand));
  std::span<const Value> evaluated(arguments.data(), arguments.size());
  if (f.kind == Function::Kind::kBuiltin) return f.builtin(*this, evaluated);
  return CallUser(f, evaluated);
}

Value Interpreter::FunctionValue(const Value& designator) {
  if (designator.IsSymbol()) return designator.AsSymbol()->value;
  if (designator.IsCons() && designator.AsCons().car.IsSymbol() &&
      designator.AsCons().car.AsSymbol()->name == "LAMBDA") {
    return Eval(designator);
  }
  return designator;
}

Value Interpreter::Apply(const Value& designator, std::span<const Value> arguments) {
  Value function = FunctionValue(designator);
  if (!function.IsFunction()) {
    throw LispError(ErrorKind::kBadFunction, "bad function: " + PrintShort(designator));
  }
  const Function& f = function.AsFunction();
  switch (f.kind) {
    case Function::Kind::kBuiltin: return f.builtin(*this, arguments);
    case Function::Kind::kUser: {
      DepthGuard depth(*this);
      return CallUser(f, arguments);
    }
    case Function::Kind::kSpecial: break;
  }
  throw LispError(ErrorKind::kBadFunction, "bad function: " + PrintShort(designator));
}

Value Interpreter::CallUser(const Function& function, std::span<const Value> arguments) {
  if (arguments.size() < function.parameters.size()) {
    throw LispError(ErrorKind::kTooFewArguments, "too few arguments");
  }
  if (arguments.size() > function.parameters.size()) {
    throw LispError(ErrorKind::kTooManyArguments, "too many arguments");
  }
  Bindings bindings;
  for (size_t i = 0; i < arguments.size(); ++i) bindings.Bind(function.parameters[i], arguments[i]);
  for (Symbol* local : function.locals) bindings.Bind(local, Value());
  return EvalBody(function.body);
}

}  // namespace zav::lisp
