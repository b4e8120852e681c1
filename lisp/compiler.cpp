// Compiling expressions: atoms and symbols, calls of functions, and the forms of the special
// forms (whose own compilers live with them).
#include <array>
#include <type_traits>
#include <utility>
#include <vector>

#include "lisp/interpreter.h"
#include "lisp/node.h"
#include "lisp/printer.h"

namespace zav::lisp {
namespace {

class SymbolNode : public Node {
 public:
  explicit SymbolNode(Symbol* symbol) : symbol_(symbol) {}
  Value Run(Interpreter&) const override { return symbol_->value; }

 private:
  Symbol* symbol_;
};

NodePtr MakeCallNode(Compiler& compiler, const Value& form);

// A call of up to kMaxFixedArity arguments evaluates them into an array of their count in its
// own frame, without allocation; a longer one into a vector.
constexpr size_t kAnyArity = static_cast<size_t>(-1);
constexpr size_t kMaxFixedArity = 6;

// A call whose function is found when it runs: the value of the head symbol, the value of a
// head expression ((lambda ...) or ((car fs) 1)), or a function value standing as the head.
// A head that turns out to hold a special form has the form compiled then (and kept).
// `Arity` is the number of arguments, or kAnyArity for a call of more than kMaxFixedArity.
template <size_t Arity>
class CallNode : public Node {
 public:
  CallNode(Compiler& compiler, const Value& form) : form_(form) {
    const Value& head = form.AsCons().car;
    if (head.IsSymbol()) {
      head_symbol_ = head.AsSymbol();
    } else if (head.IsCons()) {
      head_code_ = compiler.Compile(head);
    }
    std::vector<Operand> arguments = compiler.CompileOperands(form.AsCons().cdr);
    if constexpr (Arity == kAnyArity) {
      arguments_ = std::move(arguments);
    } else {
      std::move(arguments.begin(), arguments.end(), arguments_.begin());
    }
  }

  Value Run(Interpreter& in) const override {
    Interpreter::DepthGuard depth(in);
    if (head_symbol_) {
      // A built-in function is called through its function pointer, taken before the
      // arguments are evaluated: there is nothing to hold while they are.
      const Value& head = head_symbol_->value;
      if (head.IsFunction() && head.AsFunction().kind == Function::Kind::kBuiltin) {
        const BuiltinFunction builtin = head.AsFunction().builtin;
        return WithArguments(in, [&](std::span<const Value> values) { return builtin(in, values); });
      }
    }
    // The function value is held for the whole call, since evaluating the arguments may
    // redefine the symbol that named it.
    Value function = FunctionValue(in);
    const Function& f = function.AsFunction();
    if (f.kind == Function::Kind::kSpecial) {
      // Held while it runs: a nested run of this node may compile it for another special form.
      const std::shared_ptr<const Node> code = SpecialFormCode(in, function);
      return code->Run(in);
    }
    return WithArguments(in, [&](std::span<const Value> values) { return in.CallFunction(f, values); });
  }

 private:
  // Evaluates the arguments in order and passes them to `call`.
  template <class Call>
  Value WithArguments(Interpreter& in, const Call& call) const {
    if constexpr (Arity == kAnyArity) {
      std::vector<Value> arguments;
      arguments.reserve(arguments_.size());
      for (const Operand& argument : arguments_) arguments.push_back(argument.Evaluate(in));
      return call(std::span<const Value>(arguments));
    } else if constexpr (Arity == 0) {
      return call(std::span<const Value>());
    } else {
      return EvaluatedInOrder(in, call, std::make_index_sequence<Arity>());
    }
  }

  template <class Call, size_t... Index>
  Value EvaluatedInOrder(Interpreter& in, const Call& call, std::index_sequence<Index...>) const {
    // The elements of a braced list are evaluated left to right.
    const Value values[] = {arguments_[Index].Evaluate(in)...};
    return call(std::span<const Value>(values, Arity));
  }

  Value FunctionValue(Interpreter& in) const {
    Value function;
    if (head_symbol_) {
      function = head_symbol_->value;
      if (function.IsNil()) throw LispError(ErrorKind::kNoFunction, "no function definition: " + head_symbol_->name);
    } else if (head_code_) {
      function = head_code_->Evaluate(in);
    } else {
      function = form_.AsCons().car;
    }
    if (!function.IsFunction()) throw LispError(ErrorKind::kBadFunction, "bad function: " + PrintShort(function));
    return function;
  }

  std::shared_ptr<const Node> SpecialFormCode(Interpreter& in, const Value& special) const {
    if (special_.IsNil() || !Eq(special_, special)) {
      Compiler compiler(in);
      special_code_ = compiler.CompileSpecial(special.AsFunction(), form_.AsCons().cdr);
      special_ = special;
    }
    return special_code_;
  }

  Value form_;
  Symbol* head_symbol_ = nullptr;
  NodePtr head_code_;
  std::conditional_t<Arity == kAnyArity, std::vector<Operand>, std::array<Operand, Arity>> arguments_;
  mutable Value special_;  // the special form that special_code_ was compiled for
  mutable std::shared_ptr<const Node> special_code_;
};

// The call node of the form's own arity, from `Arity` up.
template <size_t Arity = 0>
NodePtr MakeCallNodeOfArity(Compiler& compiler, const Value& form, size_t arity) {
  if constexpr (Arity > kMaxFixedArity) {
    return std::make_unique<CallNode<kAnyArity>>(compiler, form);
  } else {
    if (arity == Arity) return std::make_unique<CallNode<Arity>>(compiler, form);
    return MakeCallNodeOfArity<Arity + 1>(compiler, form, arity);
  }
}

NodePtr MakeCallNode(Compiler& compiler, const Value& form) {
  size_t arity = 0;
  for ([[maybe_unused]] const Value& argument : Elements(form.AsCons().cdr)) ++arity;
  return MakeCallNodeOfArity(compiler, form, arity);
}

// A form whose head symbol held a special form when it was compiled. Should the symbol hold
// something else when the form runs, it runs as the call it then is.
class SpecialFormNode : public Node {
 public:
  SpecialFormNode(Compiler& compiler, const Value& form)
      : form_(form), head_(form.AsCons().car.AsSymbol()), special_(head_->value) {
    code_ = compiler.CompileSpecial(special_.AsFunction(), form.AsCons().cdr);
  }

  Value Run(Interpreter& in) const override {
    if (head_->value.IsFunction() && &head_->value.AsFunction() == &special_.AsFunction()) {
      Interpreter::DepthGuard depth(in);
      return code_->Run(in);
    }
    if (!as_call_) {
      Compiler compiler(in);
      as_call_ = MakeCallNode(compiler, form_);
    }
    return as_call_->Run(in);
  }

 private:
  Value form_;
  Symbol* head_;
  Value special_;
  NodePtr code_;
  mutable NodePtr as_call_;
};

}  // namespace

Value BodyNode::Run(Interpreter& in) const {
  if (body_.empty()) return Value();
  // The values before the last are dropped as they come.
  for (size_t i = 0; i + 1 < body_.size(); ++i) body_[i]->Evaluate(in);
  return body_.back()->Evaluate(in);
}

NodePtr Compiler::Compile(const Value& form) {
  switch (form.GetType()) {
    case Type::kSymbol: return std::make_unique<SymbolNode>(form.AsSymbol());
    case Type::kList: return CompileList(form);
    default: return std::make_unique<ConstantNode>(form);
  }
}

NodePtr Compiler::CompileList(const Value& form) {
  // Compiling follows the nesting of the form; beyond the depth limit the form raises the
  // error that evaluating it would.
  struct Level {
    int& depth;
    explicit Level(int& d) : depth(++d) {}
    ~Level() { --depth; }
  } level(depth_);
  if (depth_ > in_.GetLimits().max_depth) {
    return std::make_unique<ThrowNode>(LispError(
        ErrorKind::kTooDeep,
        "stack limit reached: nesting deeper than " + std::to_string(in_.GetLimits().max_depth)));
  }
  const Value& head = form.AsCons().car;
  if (head.IsSymbol() && head.AsSymbol()->value.IsFunction() &&
      head.AsSymbol()->value.AsFunction().kind == Function::Kind::kSpecial) {
    return std::make_unique<SpecialFormNode>(*this, form);
  }
  return MakeCallNode(*this, form);
}

NodePtr Compiler::CompileSpecial(const Function& special, const Value& operands) {
  try {
    return special.special(*this, operands);
  } catch (const LispError& error) {
    return std::make_unique<ThrowNode>(error);
  }
}

std::vector<NodePtr> Compiler::CompileEach(const Value& expressions) {
  std::vector<NodePtr> code;
  for (const Value& expression : Elements(expressions)) code.push_back(Compile(expression));
  return code;
}

Operand::Operand(Compiler& compiler, const Value& form) {
  if (form.IsSymbol()) {
    symbol_ = form.AsSymbol();
  } else if (form.IsCons()) {
    code_ = compiler.Compile(form);
  } else {
    constant_ = form;
  }
}

std::vector<Operand> Compiler::CompileOperands(const Value& expressions) {
  std::vector<Operand> code;
  for (const Value& expression : Elements(expressions)) code.emplace_back(*this, expression);
  return code;
}

std::unique_ptr<BodyNode> Compiler::CompileBody(const Value& body) {
  return std::make_unique<BodyNode>(CompileEach(body));
}

}  // namespace zav::lisp
