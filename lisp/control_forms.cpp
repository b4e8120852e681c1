// The special forms: their operands arrive unevaluated, and each decides what to evaluate.
#include <memory>
#include <vector>

#include "lisp/arguments.h"
#include "lisp/builtins.h"
#include "lisp/interpreter.h"
#include "lisp/lisp_error.h"

namespace zav::lisp {
namespace {

std::vector<const Value*> Operands(const Value& operands) {
  std::vector<const Value*> list;
  for (const Value& operand : Elements(operands)) list.push_back(&operand);
  return list;
}

void ExpectOperands(const Value& operands, size_t min, size_t max) {
  size_t count = 0;
  for ([[maybe_unused]] const Value& operand : Elements(operands)) ++count;
  if (count < min) throw LispError(ErrorKind::kTooFewArguments, "too few arguments");
  if (count > max) throw LispError(ErrorKind::kTooManyArguments, "too many arguments");
}

const Value& First(const Value& operands) { return operands.AsCons().car; }
const Value& Rest(const Value& operands) { return operands.AsCons().cdr; }

// A function from "(parameters / locals) body...": the operands of defun after its name,
// and of lambda.
std::shared_ptr<const Function> MakeUserFunction(std::string name, const Value& definition) {
  auto function = std::make_shared<Function>();
  function->kind = Function::Kind::kUser;
  function->name = std::move(name);
  const Value& parameter_list = ListArgument(First(definition));
  bool after_slash = false;
  for (const Value& parameter : Elements(parameter_list)) {
    Symbol* symbol = SymbolArgument(parameter);
    if (symbol->name == "/" && !after_slash) {
      after_slash = true;
    } else {
      (after_slash ? function->locals : function->parameters).push_back(symbol);
    }
  }
  function->body = Rest(definition);
  return function;
}

Value Quote(Interpreter&, const Value& operands) {
  ExpectOperands(operands, 1, 1);
  return First(operands);
}

// (function f): f unevaluated, except that a (lambda ...) becomes its function value.
Value FunctionForm(Interpreter& in, const Value& operands) {
  ExpectOperands(operands, 1, 1);
  const Value& f = First(operands);
  bool is_lambda = f.IsCons() && f.AsCons().car.IsSymbol() && f.AsCons().car.AsSymbol()->name == "LAMBDA";
  return is_lambda ? in.Eval(f) : f;
}

Value Defun(Interpreter&, const Value& operands) {
  ExpectOperands(operands, 2, kAnyCount);
  Symbol* name = SymbolArgument(First(operands));
  name->value = Value(MakeUserFunction(name->name, Rest(operands)));
  return Value(name);
}

Value Lambda(Interpreter&, const Value& operands) {
  ExpectOperands(operands, 1, kAnyCount);
  return Value(MakeUserFunction("LAMBDA", operands));
}

Value Setq(Interpreter& in, const Value& operands) {
  Value result;
  const Value* pair = &operands;
  if (!pair->IsCons()) throw LispError(ErrorKind::kTooFewArguments, "too few arguments");
  while (pair->IsCons()) {
    const Value& target = pair->AsCons().car;
    const Value& rest = pair->AsCons().cdr;
    if (!rest.IsCons()) throw LispError(ErrorKind::kTooFewArguments, "too few arguments");
    if (target.IsNil() || (target.IsSymbol() && target.AsSymbol()->name == "T")) {
      throw LispError(ErrorKind::kConstant, "attempt to set a constant");
    }
    Symbol* symbol = SymbolArgument(target);
    result = in.Eval(rest.AsCons().car);
    symbol->value = result;
    pair = &rest.AsCons().cdr;
  }
  return result;
}

Value Progn(Interpreter& in, const Value& operands) { return in.EvalBody(operands); }

Value If(Interpreter& in, const Value& operands) {
  ExpectOperands(operands, 2, 3);
  auto parts = Operands(operands);
  if (!in.Eval(*parts[0]).IsNil()) return in.Eval(*parts[1]);
  return parts.size() == 3 ? in.Eval(*parts[2]) : Value();
}

Value Cond(Interpreter& in, const Value& operands) {
  for (const Value& clause : Elements(operands)) {
    if (!clause.IsCons()) BadArgumentType("consp", clause);
    Value test = in.Eval(First(clause));
    if (test.IsNil()) continue;
    return Rest(clause).IsNil() ? test : in.EvalBody(Rest(clause));
  }
  return Value();
}

Value While(Interpreter& in, const Value& operands) {
  ExpectOperands(operands, 1, kAnyCount);
  Value result;
  while (!in.Eval(First(operands)).IsNil()) result = in.EvalBody(Rest(operands));
  return result;
}

Value Repeat(Interpreter& in, const Value& operands) {
  ExpectOperands(operands, 1, kAnyCount);
  int32_t count = IntegerArgument(in.Eval(First(operands)));
  Value result;
  for (int32_t i = 0; i < count; ++i) result = in.EvalBody(Rest(operands));
  return result;
}

Value Foreach(Interpreter& in, const Value& operands) {
  ExpectOperands(operands, 2, kAnyCount);
  auto parts = Operands(operands);
  Symbol* variable = SymbolArgument(*parts[0]);
  const Value list = ListArgument(in.Eval(*parts[1]));
  const Value& body = Rest(Rest(operands));
  // The variable is bound for the loop only, as a local would be.
  struct Restore {
    Symbol* symbol;
    Value saved;
    ~Restore() { symbol->value = std::move(saved); }
  } restore{variable, variable->value};
  Value result;
  for (const Value& element : Elements(list)) {
    variable->value = element;
    result = in.EvalBody(body);
  }
  return result;
}

Value And(Interpreter& in, const Value& operands) {
  for (const Value& operand : Elements(operands)) {
    if (in.Eval(operand).IsNil()) return Value();
  }
  return in.True();
}

Value Or(Interpreter& in, const Value& operands) {
  for (const Value& operand : Elements(operands)) {
    if (!in.Eval(operand).IsNil()) return in.True();
  }
  return Value();
}

}  // namespace

void InstallSpecialForms(Interpreter& in) {
  in.DefineSpecial("quote", Quote);
  in.DefineSpecial("function", FunctionForm);
  in.DefineSpecial("defun", Defun);
  in.DefineSpecial("lambda", Lambda);
  in.DefineSpecial("setq", Setq);
  in.DefineSpecial("progn", Progn);
  in.DefineSpecial("if", If);
  in.DefineSpecial("cond", Cond);
  in.DefineSpecial("while", While);
  in.DefineSpecial("repeat", Repeat);
  in.DefineSpecial("foreach", Foreach);
  in.DefineSpecial("and", And);
  in.DefineSpecial("or", Or);
}

}  // namespace zav::lisp
