// The special forms: their operands arrive unevaluated, and each compiles them into the code
// that decides what to evaluate. Operand errors found while compiling are raised when the form
// runs, after whatever the form would have evaluated before reaching them.
#include <optional>
#include <utility>
#include <vector>

#include "lisp/arguments.h"
#include "lisp/builtins.h"
#include "lisp/interpreter.h"
#include "lisp/lisp_error.h"
#include "lisp/node.h"

namespace zav::lisp {
namespace {

// Counts the operands and throws at compile time. Compiler::CompileSpecial turns the throw into a
// ThrowNode, so the error surfaces when the form runs.
void ExpectOperands(const Value& operands, size_t min, size_t max) {
  size_t count = 0;
  for ([[maybe_unused]] const Value& operand : Elements(operands)) ++count;
  if (count < min) throw LispError(ErrorKind::kTooFewArguments, "too few arguments");
  if (count > max) throw LispError(ErrorKind::kTooManyArguments, "too many arguments");
}

// First and Rest need a cons, so callers check the count with ExpectOperands or test IsCons
// beforehand. Both return references into the form rather than copies.
const Value& First(const Value& operands) { return operands.AsCons().car; }
const Value& Rest(const Value& operands) { return operands.AsCons().cdr; }

// Goes by the name of the head symbol, not by what the symbol holds.
bool IsLambdaList(const Value& f) {
  return f.IsCons() && f.AsCons().car.IsSymbol() && f.AsCons().car.AsSymbol()->name == "LAMBDA";
}

// The parameters and locals of "(parameters / locals) body...": the operands of defun after
// its name, and of lambda.
struct Definition {
  std::vector<Symbol*> parameters;
  std::vector<Symbol*> locals;
  Value body;
};

// Splits the list at the first slash: (a b / c) gives parameters a and b and local c. An empty
// list is nil, which ListArgument accepts. The caller must have checked that definition is a cons.
Definition ReadDefinition(const Value& definition) {
  Definition result;
  const Value& parameter_list = ListArgument(First(definition));
  bool after_slash = false;
  for (const Value& parameter : Elements(parameter_list)) {
    Symbol* symbol = SymbolArgument(parameter);
    if (symbol->name == "/" && !after_slash) {
      after_slash = true;
    } else {
      (after_slash ? result.locals : result.parameters).push_back(symbol);
    }
  }
  result.body = Rest(definition);
  return result;
}

// Copies the definition rather than moving from it, since a DefineNode may run many times. Adopt
// takes the new Function into the returned Value, so nothing here deletes it.
Value MakeUserFunction(std::string name, const Definition& definition) {
  auto* function = new Function();
  function->kind = Function::Kind::kUser;
  function->name = std::move(name);
  function->parameters = definition.parameters;
  function->locals = definition.locals;
  function->body = definition.body;
  return Value::Adopt(function);
}

// Each run makes a new function value; the symbol, when given, is set to it.
class DefineNode : public Node {
 public:
  DefineNode(Symbol* name, Definition definition) : name_(name), definition_(std::move(definition)) {}
  Value Run(Interpreter&) const override {
    // A null name marks a lambda, whose function value is returned directly; defun stores it in
    // the symbol and returns the symbol.
    if (!name_) return MakeUserFunction("LAMBDA", definition_);
    name_->value = MakeUserFunction(name_->name, definition_);
    return Value(name_);
  }

 private:
  Symbol* name_;
  Definition definition_;
};

NodePtr Quote(Compiler&, const Value& operands) {
  ExpectOperands(operands, 1, 1);
  return std::make_unique<ConstantNode>(First(operands));
}

// (function f): f unevaluated, except that a (lambda ...) becomes its function value.
NodePtr FunctionForm(Compiler& c, const Value& operands) {
  ExpectOperands(operands, 1, 1);
  const Value& f = First(operands);
  if (!IsLambdaList(f)) return std::make_unique<ConstantNode>(f);
  // operands is a one-element list holding the (lambda ...) form, so compiling it as a body yields
  // code that makes the function value.
  return c.CompileBody(operands);
}

NodePtr Defun(Compiler&, const Value& operands) {
  // Name and parameter list are required; the body may be empty.
  ExpectOperands(operands, 2, kAnyCount);
  Symbol* name = SymbolArgument(First(operands));
  return std::make_unique<DefineNode>(name, ReadDefinition(Rest(operands)));
}

NodePtr Lambda(Compiler&, const Value& operands) {
  ExpectOperands(operands, 1, kAnyCount);
  return std::make_unique<DefineNode>(nullptr, ReadDefinition(operands));
}

// The pairs up to the first bad one, then that one's error.
class SetqNode : public Node {
 public:
  Value Run(Interpreter& in) const override {
    Value result;
    for (const auto& [symbol, code] : pairs_) {
      // Each value is stored before the next is evaluated, so (setq a 1 b a) sets b to 1.
      result = code.Evaluate(in);
      symbol->value = result;
    }
    // Throws a copy, so the node can run again; the assignments made above stay.
    if (error_) throw *error_;
    return result;
  }
  std::vector<std::pair<Symbol*, Operand>> pairs_;
  std::optional<LispError> error_;
};

// The common (setq symbol value), without the loop.
class SetOneNode : public Node {
 public:
  SetOneNode(Symbol* symbol, Operand code) : symbol_(symbol), code_(std::move(code)) {}
  Value Run(Interpreter& in) const override {
    symbol_->value = code_.Evaluate(in);
    return symbol_->value;
  }

 private:
  Symbol* symbol_;
  Operand code_;
};

NodePtr Setq(Compiler& c, const Value& operands) {
  auto node = std::make_unique<SetqNode>();
  const Value* pair = &operands;
  // Outside the try, as there are no pairs to keep: CompileSpecial makes a ThrowNode of it.
  if (!pair->IsCons()) throw LispError(ErrorKind::kTooFewArguments, "too few arguments");
  try {
    while (pair->IsCons()) {
      const Value& target = pair->AsCons().car;
      const Value& rest = pair->AsCons().cdr;
      if (!rest.IsCons()) throw LispError(ErrorKind::kTooFewArguments, "too few arguments");
      // Must come before SymbolArgument, which would accept T as an ordinary symbol and let it be
      // overwritten.
      if (target.IsNil() || (target.IsSymbol() && target.AsSymbol()->name == "T")) {
        throw LispError(ErrorKind::kConstant, "attempt to set a constant");
      }
      Symbol* symbol = SymbolArgument(target);
      node->pairs_.emplace_back(symbol, Operand(c, rest.AsCons().car));
      pair = &rest.AsCons().cdr;
    }
  } catch (const LispError& error) {
    // Pairs read so far stay in the node: (setq a 1 b) sets a to 1 and then raises the error.
    node->error_ = error;
  }
  // The error test matters: (setq a 1 b) also leaves one pair, and SetOneNode has nowhere to keep
  // its error.
  if (node->pairs_.size() == 1 && !node->error_) {
    auto [symbol, code] = std::move(node->pairs_.front());
    return std::make_unique<SetOneNode>(symbol, std::move(code));
  }
  return node;
}

NodePtr Progn(Compiler& c, const Value& operands) { return c.CompileBody(operands); }

class IfNode : public Node {
 public:
  IfNode(NodePtr test, NodePtr then, NodePtr otherwise)
      : test_(std::move(test)), then_(std::move(then)), otherwise_(std::move(otherwise)) {}
  Value Run(Interpreter& in) const override {
    if (!test_->Evaluate(in).IsNil()) return then_->Evaluate(in);
    // Without an else part, a nil test gives nil.
    return otherwise_ ? otherwise_->Evaluate(in) : Value();
  }

 private:
  NodePtr test_, then_, otherwise_;
};

// Both branches are compiled although one runs. A malformed special form in the branch not taken
// has become a ThrowNode, so it raises nothing.
NodePtr If(Compiler& c, const Value& operands) {
  ExpectOperands(operands, 2, 3);
  const Value& rest = Rest(Rest(operands));
  return std::make_unique<IfNode>(c.Compile(First(operands)), c.Compile(First(Rest(operands))),
                                  rest.IsCons() ? c.Compile(First(rest)) : nullptr);
}

// The clauses up to the first that is no list, then that one's error.
class CondNode : public Node {
 public:
  struct Clause {
    NodePtr test;
    std::unique_ptr<BodyNode> body;  // null: the test's value is the result
  };
  Value Run(Interpreter& in) const override {
    for (const Clause& clause : clauses_) {
      // Held in a variable because a clause without a body returns this value; evaluating the test
      // again would repeat its side effects.
      Value test = clause.test->Evaluate(in);
      if (test.IsNil()) continue;
      return clause.body ? clause.body->Run(in) : test;
    }
    // Reached when no clause before the bad one matched: (cond (a 1) 5) raises the error when a is
    // nil.
    if (error_) throw *error_;
    return Value();
  }
  std::vector<Clause> clauses_;
  std::optional<LispError> error_;
};

NodePtr Cond(Compiler& c, const Value& operands) {
  auto node = std::make_unique<CondNode>();
  try {
    for (const Value& clause : Elements(operands)) {
      if (!clause.IsCons()) BadArgumentType("consp", clause);
      // A null body marks a clause with a test alone, keeping it apart from an empty BodyNode,
      // which would return nil.
      node->clauses_.push_back({c.Compile(First(clause)), Rest(clause).IsNil() ? nullptr : c.CompileBody(Rest(clause))});
    }
  } catch (const LispError& error) {
    node->error_ = error;
  }
  return node;
}

class WhileNode : public Node {
 public:
  WhileNode(NodePtr test, std::unique_ptr<BodyNode> body) : test_(std::move(test)), body_(std::move(body)) {}
  // Gives the value of the last pass through the body, or nil when the test fails at once.
  Value Run(Interpreter& in) const override {
    Value result;
    while (!test_->Evaluate(in).IsNil()) result = body_->Run(in);
    return result;
  }

 private:
  NodePtr test_;
  std::unique_ptr<BodyNode> body_;
};

NodePtr While(Compiler& c, const Value& operands) {
  ExpectOperands(operands, 1, kAnyCount);
  return std::make_unique<WhileNode>(c.Compile(First(operands)), c.CompileBody(Rest(operands)));
}

class RepeatNode : public Node {
 public:
  RepeatNode(NodePtr count, std::unique_ptr<BodyNode> body) : count_(std::move(count)), body_(std::move(body)) {}
  Value Run(Interpreter& in) const override {
    // The count is evaluated once, before the loop, and must be an integer. Zero or a negative
    // count runs nothing and gives nil.
    int32_t count = IntegerArgument(count_->Evaluate(in));
    Value result;
    for (int32_t i = 0; i < count; ++i) result = body_->Run(in);
    return result;
  }

 private:
  NodePtr count_;
  std::unique_ptr<BodyNode> body_;
};

NodePtr Repeat(Compiler& c, const Value& operands) {
  ExpectOperands(operands, 1, kAnyCount);
  return std::make_unique<RepeatNode>(c.Compile(First(operands)), c.CompileBody(Rest(operands)));
}

class ForeachNode : public Node {
 public:
  ForeachNode(Symbol* variable, NodePtr list, std::unique_ptr<BodyNode> body)
      : variable_(variable), list_(std::move(list)), body_(std::move(body)) {}
  Value Run(Interpreter& in) const override {
    // Copied into a local, since the evaluated temporary dies with this statement. It is evaluated
    // before the variable is bound, so in (foreach x x ...) the list expression sees the outer x.
    const Value list = ListArgument(list_->Evaluate(in));
    // The variable is bound for the loop only, as a local would be.
    struct Restore {
      Symbol* symbol;
      Value saved;
      // Runs on a normal end and when an error leaves the loop, so the outer value comes back
      // either way.
      ~Restore() { symbol->value = std::move(saved); }
    } restore{variable_, variable_->value};
    Value result;
    for (const Value& element : Elements(list)) {
      // Set afresh for each element, so a setq of the variable in the body lasts until the next
      // pass and does not change which elements follow.
      variable_->value = element;
      result = body_->Run(in);
    }
    return result;
  }

 private:
  Symbol* variable_;
  NodePtr list_;
  std::unique_ptr<BodyNode> body_;
};

NodePtr Foreach(Compiler& c, const Value& operands) {
  ExpectOperands(operands, 2, kAnyCount);
  Symbol* variable = SymbolArgument(First(operands));
  return std::make_unique<ForeachNode>(variable, c.Compile(First(Rest(operands))),
                                       c.CompileBody(Rest(Rest(operands))));
}

// and (stop_on_nil) or or: T when all (any) operands are non-nil, evaluated up to the decision.
class LogicNode : public Node {
 public:
  LogicNode(bool stop_on_nil, std::vector<NodePtr> operands)
      : stop_on_nil_(stop_on_nil), operands_(std::move(operands)) {}
  Value Run(Interpreter& in) const override {
    for (const NodePtr& operand : operands_) {
      // With and, a nil operand decides; with or, a non-nil one does. (and 1 nil 2) gives nil
      // without evaluating 2, and (or nil 5) gives T, not 5.
      if (operand->Evaluate(in).IsNil() == stop_on_nil_) return stop_on_nil_ ? Value() : in.True();
    }
    // Reached when no operand decided, also with none at all: (and) gives T and (or) gives nil.
    return stop_on_nil_ ? in.True() : Value();
  }

 private:
  bool stop_on_nil_;
  std::vector<NodePtr> operands_;
};

NodePtr And(Compiler& c, const Value& operands) {
  return std::make_unique<LogicNode>(true, c.CompileEach(operands));
}

NodePtr Or(Compiler& c, const Value& operands) {
  return std::make_unique<LogicNode>(false, c.CompileEach(operands));
}

}  // namespace

// DefineSpecial registers functions that run at compile time: Compiler::CompileList finds a head
// symbol holding one, and CompileSpecial hands it the unevaluated operands. The node it returns is
// what runs.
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
