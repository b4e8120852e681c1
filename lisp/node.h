// Compiled AutoLISP: every expression is turned once into a tree of nodes whose symbols are
// resolved to their Symbol objects, so that evaluating it again does no lookup and no
// re-reading of the list. A node evaluates exactly as the expression would: one step per
// expression, the functions a symbol holds looked up at the time of the call, errors raised
// where and when the expression raises them.
#pragma once

#include <memory>
#include <vector>

#include "lisp/lisp_error.h"
#include "lisp/value.h"

namespace zav::lisp {

class Interpreter;

class Node {
 public:
  virtual ~Node() = default;
  // One evaluation of the expression, counted as one step.
  Value Evaluate(Interpreter& in) const;
  // The evaluation without the step (for the code a form compiles to).
  virtual Value Run(Interpreter& in) const = 0;
};
using NodePtr = std::unique_ptr<Node>;

// Evaluates each node in turn; the last one's value (nil for none).
class BodyNode : public Node {
 public:
  explicit BodyNode(std::vector<NodePtr> body) : body_(std::move(body)) {}
  Value Run(Interpreter& in) const override;

 private:
  std::vector<NodePtr> body_;
};

class ConstantNode : public Node {
 public:
  explicit ConstantNode(Value value) : value_(std::move(value)) {}
  Value Run(Interpreter&) const override { return value_; }

 private:
  Value value_;
};

// Raises an error found while compiling, at the time the expression would have raised it.
class ThrowNode : public Node {
 public:
  explicit ThrowNode(LispError error) : error_(std::move(error)) {}
  Value Run(Interpreter&) const override { throw error_; }

 private:
  LispError error_;
};

class Compiler;

// The code of an expression in operand position (an argument, the value of a setq): a
// symbol's value and a constant are read in place, any other expression runs its node. It
// evaluates exactly as the expression's node would, one step included, without a call
// through the node for the most common operands.
class Operand {
 public:
  Operand() = default;  // the constant nil
  Operand(Compiler& compiler, const Value& form);
  Value Evaluate(Interpreter& in) const;

 private:
  Symbol* symbol_ = nullptr;
  NodePtr code_;
  Value constant_;
};

class Compiler {
 public:
  explicit Compiler(Interpreter& in) : in_(in) {}
  Interpreter& In() { return in_; }
  // The code of one expression. Never fails: what cannot be compiled raises its error when run.
  NodePtr Compile(const Value& form);
  // The code of a list of expressions, evaluated in turn.
  std::unique_ptr<BodyNode> CompileBody(const Value& body);
  std::vector<NodePtr> CompileEach(const Value& expressions);
  std::vector<Operand> CompileOperands(const Value& expressions);
  // The code of a special form's operands; an error in them is raised when the code runs.
  NodePtr CompileSpecial(const Function& special, const Value& operands);

 private:
  NodePtr CompileList(const Value& form);
  Interpreter& in_;
  int depth_ = 0;
};

}  // namespace zav::lisp
