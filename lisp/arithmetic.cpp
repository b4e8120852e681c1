// Numbers: integers stay 32-bit integers while every operand is one (integer division
// truncates); a real operand makes the result real. An integer result outside 32 bits is an
// error rather than a silently wrapped value.
#include <cmath>
#include <cstdint>
#include <limits>

#include "lisp/arguments.h"
#include "lisp/builtins.h"
#include "lisp/interpreter.h"
#include "lisp/lisp_error.h"

namespace zav::lisp {
namespace {

using Args = std::span<const Value>;

bool IsInt(const Value& v) { return v.GetType() == Type::kInt; }

// Narrows a 64-bit result to a 32-bit integer Value, or raises kOverflow. Callers compute in
// int64_t first: 2147483647 + 1 arrives here as 2147483648 and is refused, where 32-bit arithmetic
// would already have overflowed.
Value CheckedInt(int64_t wide) {
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
    throw LispError(ErrorKind::kOverflow, "integer overflow");
  }
  return Value(static_cast<int32_t>(wide));
}

[[noreturn]] void DivideByZero() { throw LispError(ErrorKind::kDivideByZero, "divide by zero"); }

// Lisp truth: the interpreter's T, or nil, which is what a default Value is.
Value Truth(Interpreter& in, bool b) { return b ? in.True() : Value(); }

enum class Op { kAdd, kSubtract, kMultiply, kDivide, kRemainder };

// Folds the operation over the arguments from the left, in integers while both sides are
// integers. Every argument is checked first, so a non-number is reported wherever it stands.
Value Fold(Args args, Op op) {
  for (const Value& a : args) NumberArgument(a);
  // Callers must pass at least one argument, since args[0] seeds the result; a single argument
  // comes back unchanged.
  Value acc = args[0];
  for (size_t i = 1; i < args.size(); ++i) {
    const Value& b = args[i];
    // The choice is made anew at each step from the running result, so integers before the first
    // real are still combined as integers: (/ 7 2 2.0) gives 3, then 1.5.
    if (IsInt(acc) && IsInt(b)) {
      int64_t x = acc.AsInt(), y = b.AsInt();
      switch (op) {
        case Op::kAdd: acc = CheckedInt(x + y); break;
        case Op::kSubtract: acc = CheckedInt(x - y); break;
        // Two 32-bit factors give at most 2^62 in magnitude, so the 64-bit product is exact before
        // the range check.
        case Op::kMultiply: acc = CheckedInt(x * y); break;
        case Op::kDivide:
          if (y == 0) DivideByZero();
          // Dividing -2147483648 by -1 gives 2147483648, which CheckedInt refuses.
          acc = CheckedInt(x / y);
          break;
        case Op::kRemainder:
          if (y == 0) DivideByZero();
          acc = CheckedInt(x % y);
          break;
      }
      continue;
    }
    double x = acc.AsNumber(), y = b.AsNumber();
    switch (op) {
      case Op::kAdd: acc = Value(x + y); break;
      case Op::kSubtract: acc = Value(x - y); break;
      case Op::kMultiply: acc = Value(x * y); break;
      case Op::kDivide:
        // A real zero divisor raises the same error as an integer one, instead of yielding
        // infinity.
        if (y == 0) DivideByZero();
        acc = Value(x / y);
        break;
      case Op::kRemainder:
        if (y == 0) DivideByZero();
        // fmod keeps the sign of the dividend, as % does for integers: -7.5 and 2 give -1.5.
        acc = Value(std::fmod(x, y));
        break;
    }
  }
  return acc;
}

// Two reals, the common case of coordinates and distances, go without the general loop.
bool TwoReals(Args args) {
  // Testing both types here is what lets callers use AsReal without a NumberArgument check first.
  return args.size() == 2 && args[0].GetType() == Type::kReal && args[1].GetType() == Type::kReal;
}

Value Add(Interpreter&, Args args) {
  if (TwoReals(args)) return Value(args[0].AsReal() + args[1].AsReal());
  // Fold reads args[0], so the empty call must be answered here.
  return args.empty() ? Value(0) : Fold(args, Op::kAdd);
}

Value Multiply(Interpreter&, Args args) {
  if (TwoReals(args)) return Value(args[0].AsReal() * args[1].AsReal());
  return args.empty() ? Value(0) : Fold(args, Op::kMultiply);
}

Value Divide(Interpreter&, Args args) { return args.empty() ? Value(0) : Fold(args, Op::kDivide); }
Value Remainder(Interpreter&, Args args) { return args.empty() ? Value(0) : Fold(args, Op::kRemainder); }

Value Negate(const Value& v) {
  NumberArgument(v);
  // Widened before negating, since -2147483648 has no positive 32-bit counterpart and must reach
  // CheckedInt as 2147483648.
  return IsInt(v) ? CheckedInt(-static_cast<int64_t>(v.AsInt())) : Value(-v.AsReal());
}

Value Subtract(Interpreter&, Args args) {
  if (TwoReals(args)) return Value(args[0].AsReal() - args[1].AsReal());
  if (args.empty()) return Value(0);
  // One argument is negated, not returned as Fold would do: (- 5) gives -5.
  if (args.size() == 1) return Negate(args[0]);
  return Fold(args, Op::kSubtract);
}

Value Increment(Interpreter&, Args args) {
  ExpectCount(args, 1, 1);
  NumberArgument(args[0]);
  return IsInt(args[0]) ? CheckedInt(int64_t{args[0].AsInt()} + 1) : Value(args[0].AsReal() + 1);
}

Value Decrement(Interpreter&, Args args) {
  ExpectCount(args, 1, 1);
  NumberArgument(args[0]);
  return IsInt(args[0]) ? CheckedInt(int64_t{args[0].AsInt()} - 1) : Value(args[0].AsReal() - 1);
}

Value Abs(Interpreter&, Args args) {
  ExpectCount(args, 1, 1);
  NumberArgument(args[0]);
  return IsInt(args[0]) ? CheckedInt(std::abs(int64_t{args[0].AsInt()})) : Value(std::abs(args[0].AsReal()));
}

// Finds the largest or smallest argument. One real among them makes the result real even when an
// integer wins: (max 3 2.5) gives 3.0.
Value Extreme(Args args, bool want_max) {
  if (args.empty()) return Value(0);
  bool any_real = false;
  for (const Value& a : args) {
    NumberArgument(a);
    any_real = any_real || !IsInt(a);
  }
  const Value* best = &args[0];
  for (const Value& a : args) {
    if (want_max ? a.AsNumber() > best->AsNumber() : a.AsNumber() < best->AsNumber()) best = &a;
  }
  return any_real ? Value(best->AsNumber()) : *best;
}

Value Max(Interpreter&, Args args) { return Extreme(args, true); }
Value Min(Interpreter&, Args args) { return Extreme(args, false); }

// Compares two numbers, or two strings by their bytes: negative, zero or positive.
int Compare(const Value& a, const Value& b) {
  if (a.IsString() && b.IsString()) {
    int c = a.AsString().View().compare(b.AsString().View());
    return (c > 0) - (c < 0);
  }
  // With "a" and nil, nil is reported; with "a" and 1 this check passes and the next line reports
  // "a".
  if (a.IsString()) NumberArgument(b);  // names the operand that spoils the comparison
  double x = NumberArgument(a), y = NumberArgument(b);
  return (x > y) - (x < y);
}

// True when every neighbouring pair satisfies the relation.
template <class Relation>
Value Chain(Interpreter& in, Args args, Relation relation) {
  // As a loop's test compares them.
  if (TwoReals(args)) {
    // The same -1, 0 or 1 that Compare yields, so the relation sees the same input on either path.
    const double x = args[0].AsReal(), y = args[1].AsReal();
    return Truth(in, relation((x > y) - (x < y)));
  }
  ExpectCount(args, 1, kAnyCount);
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    // Stops at the first failing pair, leaving later arguments unchecked. Neighbours alone are
    // compared, so (/= 1 2 1) is T.
    if (!relation(Compare(args[i], args[i + 1]))) return Value();
  }
  // A lone argument forms no pair and never reached Compare, so its type is checked here; a string
  // passes.
  if (args.size() == 1 && !args[0].IsString()) NumberArgument(args[0]);
  return in.True();
}

Value Equals(Interpreter& in, Args a) { return Chain(in, a, [](int c) { return c == 0; }); }
Value NotEquals(Interpreter& in, Args a) { return Chain(in, a, [](int c) { return c != 0; }); }
Value Less(Interpreter& in, Args a) { return Chain(in, a, [](int c) { return c < 0; }); }
Value LessEqual(Interpreter& in, Args a) { return Chain(in, a, [](int c) { return c <= 0; }); }
Value Greater(Interpreter& in, Args a) { return Chain(in, a, [](int c) { return c > 0; }); }
Value GreaterEqual(Interpreter& in, Args a) { return Chain(in, a, [](int c) { return c >= 0; }); }

Value Fix(Interpreter&, Args args) {
  ExpectCount(args, 1, 1);
  double x = NumberArgument(args[0]);
  if (IsInt(args[0])) return args[0];
  double truncated = std::trunc(x);
  // Truncation comes first, so 2147483647.9 still fits. The negated test also sends NaN to the
  // error, since comparisons with it are false.
  if (!(truncated >= std::numeric_limits<int32_t>::min() && truncated <= std::numeric_limits<int32_t>::max())) {
    throw LispError(ErrorKind::kOverflow, "integer overflow");
  }
  return Value(static_cast<int32_t>(truncated));
}

Value Float(Interpreter&, Args args) {
  ExpectCount(args, 1, 1);
  return Value(NumberArgument(args[0]));
}

Value Sqrt(Interpreter&, Args args) {
  ExpectCount(args, 1, 1);
  double x = NumberArgument(args[0]);
  if (x < 0) BadArgumentValue("sqrt of a negative number:", args[0]);
  // An integer operand also gives a real: (sqrt 4) is 2.0.
  return Value(std::sqrt(x));
}

Value Expt(Interpreter&, Args args) {
  ExpectCount(args, 2, 2);
  double base = NumberArgument(args[0]), power = NumberArgument(args[1]);
  // Integers with a non-negative power stay exact; a negative power or a real operand goes to pow,
  // so (expt 2 -1) gives 0.5.
  if (IsInt(args[0]) && IsInt(args[1]) && args[1].AsInt() >= 0) {
    int64_t b = args[0].AsInt();
    int32_t n = args[1].AsInt();
    // Powers of 0, 1 and -1 never overflow, so without these shortcuts the loop below could run
    // over two billion times for a known answer.
    if (b == 0) return Value(n == 0 ? 1 : 0);
    if (b == 1) return Value(1);
    if (b == -1) return Value(n % 2 == 0 ? 1 : -1);
    int64_t result = 1;
    for (int32_t i = 0; i < n; ++i) {
      result *= b;
      // Checking at every step keeps result within 32 bits, so the next product fits int64_t.
      // (expt 2 31) fails here on reaching 2147483648.
      CheckedInt(result);  // |b| >= 2 leaves 32 bits within 32 steps
    }
    return CheckedInt(result);
  }
  return Value(std::pow(base, power));
}

Value Sin(Interpreter&, Args args) {
  ExpectCount(args, 1, 1);
  return Value(std::sin(NumberArgument(args[0])));
}

Value Cos(Interpreter&, Args args) {
  ExpectCount(args, 1, 1);
  return Value(std::cos(NumberArgument(args[0])));
}

Value Atan(Interpreter&, Args args) {
  ExpectCount(args, 1, 2);
  double y = NumberArgument(args[0]);
  // The two-argument form uses both signs to pick the quadrant: (atan -1.0 -1.0) is about -2.356,
  // while (atan 1.0) is about 0.785.
  return Value(args.size() == 2 ? std::atan2(y, NumberArgument(args[1])) : std::atan(y));
}

Value Zerop(Interpreter& in, Args args) {
  ExpectCount(args, 1, 1);
  // Integers are compared as reals, so 0 and 0.0 both give T.
  return Truth(in, NumberArgument(args[0]) == 0);
}

Value Minusp(Interpreter& in, Args args) {
  ExpectCount(args, 1, 1);
  return Truth(in, NumberArgument(args[0]) < 0);
}

}  // namespace

// Define registers functions whose arguments a call node evaluates left to right before passing
// them on as a span, so nothing here sees an unevaluated form.
void InstallArithmetic(Interpreter& in) {
  in.Define("+", Add);
  in.Define("-", Subtract);
  in.Define("*", Multiply);
  in.Define("/", Divide);
  in.Define("rem", Remainder);
  in.Define("1+", Increment);
  in.Define("1-", Decrement);
  in.Define("abs", Abs);
  in.Define("min", Min);
  in.Define("max", Max);
  in.Define("=", Equals);
  in.Define("/=", NotEquals);
  in.Define("<", Less);
  in.Define("<=", LessEqual);
  in.Define(">", Greater);
  in.Define(">=", GreaterEqual);
  in.Define("fix", Fix);
  in.Define("float", Float);
  in.Define("sqrt", Sqrt);
  in.Define("expt", Expt);
  in.Define("sin", Sin);
  in.Define("cos", Cos);
  in.Define("atan", Atan);
  in.Define("zerop", Zerop);
  in.Define("minusp", Minusp);
}

}  // namespace zav::lisp
