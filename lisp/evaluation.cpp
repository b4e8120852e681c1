// Reading and evaluating from AutoLISP itself, calling function values, printing values to
// text, and the predicates on the kinds and identity of values.
#include <boost/container/small_vector.hpp>
#include <vector>

#include "lisp/arguments.h"
#include "lisp/builtins.h"
#include "lisp/interpreter.h"
#include "lisp/lisp_error.h"
#include "lisp/printer.h"
#include "lisp/reader.h"

namespace zav::lisp {
namespace {

using Args = std::span<const Value>;

Value Truth(Interpreter& in, bool b) { return b ? in.True() : Value(); }

// Only the first form of the text is read, and no argument gives nil. Symbols go into the
// interpreter's own table, so a form read here names the same variables and functions as the
// running code.
Value Read(Interpreter& in, Args args) {
  ExpectCount(args, 0, 1);
  if (args.empty()) return Value();
  return ReadFirst(StringArgument(args[0]), in.Symbols(), in.GetLimits().max_depth);
}

// The argument is a form that is already a value here; it is compiled anew on each call and then
// evaluated.
Value Eval(Interpreter& in, Args args) {
  ExpectCount(args, 1, 1);
  return in.Eval(args[0]);
}

// The list elements are copied into a vector because Interpreter::Apply needs them side by side:
// (apply '+ '(1 2 3)) calls + with three arguments.
Value Apply(Interpreter& in, Args args) {
  ExpectCount(args, 2, 2);
  std::vector<Value> arguments;
  for (const Value& element : Elements(ListArgument(args[1]))) arguments.push_back(element);
  return in.Apply(args[0], arguments);
}

// (mapcar f list...): f applied to the first elements, the second ones, ... up to the end of
// the shortest list.
Value Mapcar(Interpreter& in, Args args) {
  ExpectCount(args, 2, kAnyCount);
  // Each cursor points at the rest of one list still to be visited, so walking the lists copies no
  // tails.
  std::vector<const Value*> cursors;
  for (size_t i = 1; i < args.size(); ++i) cursors.push_back(&ListArgument(args[i]));
  ListBuilder results;
  // Cleared and reused in each round; up to eight lists need no heap allocation for it.
  boost::container::small_vector<Value, 8> arguments;
  for (;;) {
    arguments.clear();
    for (const Value*& cursor : cursors) {
      // The first list to run out ends the whole call, and arguments already gathered for that
      // round are dropped. (mapcar '+ '(1 2 3) '(10 20)) gives (11 22): the third round takes 3,
      // then finds the second list at its end.
      if (!cursor->IsCons()) return results.Build();
      arguments.push_back(cursor->AsCons().car);
      cursor = &cursor->AsCons().cdr;
    }
    // The function argument is resolved again in every round, so a quoted lambda list is compiled
    // once per round.
    results.Add(in.Apply(args[0], std::span<const Value>(arguments.data(), arguments.size())));
  }
}

Value PrinToString(Interpreter& in, Args args) {
  ExpectCount(args, 1, 1);
  return Value::Text(Print(args[0], in.GetLimits().max_depth));
}

// Null stands for nil, which has no type name; TypeOf turns it back into nil. Built-ins and
// special forms share SUBR.
const char* TypeName(const Value& v) {
  switch (v.GetType()) {
    case Type::kNil: return nullptr;
    case Type::kInt: return "INT";
    case Type::kReal: return "REAL";
    case Type::kString: return "STR";
    case Type::kSymbol: return "SYM";
    case Type::kList: return "LIST";
    case Type::kEntity: return "ENAME";
    case Type::kFunction: return v.AsFunction().kind == Function::Kind::kUser ? "USUBR" : "SUBR";
  }
  return nullptr;
}

Value TypeOf(Interpreter& in, Args args) {
  ExpectCount(args, 1, 1);
  const char* name = TypeName(args[0]);
  return name ? Value(in.Symbols().Intern(name)) : Value();
}

Value Null(Interpreter& in, Args args) {
  ExpectCount(args, 1, 1);
  return Truth(in, args[0].IsNil());
}

Value EqFunction(Interpreter& in, Args args) {
  ExpectCount(args, 2, 2);
  return Truth(in, Eq(args[0], args[1]));
}

// Without a third argument the tolerance is 0. The depth limit is passed on for comparing nested
// lists.
Value EqualFunction(Interpreter& in, Args args) {
  ExpectCount(args, 2, 3);
  double fuzz = args.size() == 3 ? NumberArgument(args[2]) : 0.0;
  return Truth(in, Equal(args[0], args[1], fuzz, in.GetLimits().max_depth));
}

// Anything but a cons is an atom, so nil is one too.
Value Atom(Interpreter& in, Args args) {
  ExpectCount(args, 1, 1);
  return Truth(in, !args[0].IsCons());
}

Value Listp(Interpreter& in, Args args) {
  ExpectCount(args, 1, 1);
  return Truth(in, args[0].IsList());
}

Value Numberp(Interpreter& in, Args args) {
  ExpectCount(args, 1, 1);
  return Truth(in, args[0].IsNumber());
}

}  // namespace

void InstallEvaluation(Interpreter& in) {
  in.Define("read", Read);
  in.Define("eval", Eval);
  in.Define("apply", Apply);
  in.Define("mapcar", Mapcar);
  in.Define("vl-prin1-to-string", PrinToString);
  in.Define("type", TypeOf);
  in.Define("null", Null);
  in.Define("not", Null);
  in.Define("eq", EqFunction);
  in.Define("equal", EqualFunction);
  in.Define("atom", Atom);
  in.Define("listp", Listp);
  in.Define("numberp", Numberp);
}

}  // namespace zav::lisp
