// Lists and dotted pairs. Lists share structure: cons, append and the cdr functions reuse
// the cells they are given; nothing here changes a cell once it is built.
#include <cstdint>

#include "lisp/arguments.h"
#include "lisp/builtins.h"
#include "lisp/interpreter.h"
#include "lisp/lisp_error.h"

namespace zav::lisp {
namespace {

using Args = std::span<const Value>;

const Value& CarOf(const Value& v) {
  if (v.IsNil()) return v;
  if (!v.IsCons()) BadArgumentType("consp", v);
  return v.AsCons().car;
}

const Value& CdrOf(const Value& v) {
  if (v.IsNil()) return v;
  if (!v.IsCons()) BadArgumentType("consp", v);
  return v.AsCons().cdr;
}

// c[ad]+r: the path is applied from its last letter to its first, as in (caddr x) =
// (car (cdr (cdr x))).
template <char... Path>
Value CxR(Interpreter&, Args args) {
  ExpectCount(args, 1, 1);
  const char path[] = {Path...};
  const Value* at = &args[0];
  for (size_t i = sizeof...(Path); i-- > 0;) at = path[i] == 'a' ? &CarOf(*at) : &CdrOf(*at);
  return *at;
}

// The number of elements of a proper list; a dotted list is refused.
size_t ProperLength(const Value& list) {
  ListArgument(list);
  size_t count = 0;
  const Value* at = &list;
  for (; at->IsCons(); at = &at->AsCons().cdr) ++count;
  if (!at->IsNil()) BadArgumentType("listp", *at);
  return count;
}

Value ConsFunction(Interpreter&, Args args) {
  ExpectCount(args, 2, 2);
  return MakeCons(args[0], args[1]);
}

Value List(Interpreter&, Args args) { return MakeList(args); }

Value Length(Interpreter&, Args args) {
  ExpectCount(args, 1, 1);
  return Value(static_cast<int32_t>(ProperLength(args[0])));
}

Value Nth(Interpreter&, Args args) {
  ExpectCount(args, 2, 2);
  int32_t index = IntegerArgument(args[0]);
  if (index < 0) BadArgumentValue("nth index below 0:", args[0]);
  const Value* at = &ListArgument(args[1]);
  for (; index > 0 && at->IsCons(); --index) at = &at->AsCons().cdr;
  return at->IsCons() ? at->AsCons().car : Value();
}

Value Last(Interpreter&, Args args) {
  ExpectCount(args, 1, 1);
  const Value* at = &ListArgument(args[0]);
  if (at->IsNil()) return Value();
  while (at->AsCons().cdr.IsCons()) at = &at->AsCons().cdr;
  // The last element of a dotted list is its final atom.
  return at->AsCons().cdr.IsNil() ? at->AsCons().car : at->AsCons().cdr;
}

Value Reverse(Interpreter&, Args args) {
  ExpectCount(args, 1, 1);
  ProperLength(args[0]);
  Value reversed;
  for (const Value& element : Elements(args[0])) reversed = MakeCons(element, std::move(reversed));
  return reversed;
}

// All lists but the last are copied; the result ends in the last list itself.
Value Append(Interpreter&, Args args) {
  for (const Value& a : args) ProperLength(a);
  if (args.empty()) return Value();
  ListBuilder result;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    for (const Value& element : Elements(args[i])) result.Add(element);
  }
  result.SetTail(args.back());
  return result.Build();
}

Value Assoc(Interpreter& in, Args args) {
  ExpectCount(args, 2, 2);
  for (const Value& entry : Elements(ListArgument(args[1]))) {
    if (entry.IsCons() && Equal(entry.AsCons().car, args[0], 0.0, in.GetLimits().max_depth)) return entry;
  }
  return Value();
}

Value Member(Interpreter& in, Args args) {
  ExpectCount(args, 2, 2);
  for (const Value* at = &ListArgument(args[1]); at->IsCons(); at = &at->AsCons().cdr) {
    if (Equal(at->AsCons().car, args[0], 0.0, in.GetLimits().max_depth)) return *at;
  }
  return Value();
}

}  // namespace

void InstallLists(Interpreter& in) {
  in.Define("car", CxR<'a'>);
  in.Define("cdr", CxR<'d'>);
  in.Define("caar", CxR<'a', 'a'>);
  in.Define("cadr", CxR<'a', 'd'>);
  in.Define("cdar", CxR<'d', 'a'>);
  in.Define("cddr", CxR<'d', 'd'>);
  in.Define("caddr", CxR<'a', 'd', 'd'>);
  in.Define("cdddr", CxR<'d', 'd', 'd'>);
  in.Define("cons", ConsFunction);
  in.Define("list", List);
  in.Define("length", Length);
  in.Define("nth", Nth);
  in.Define("last", Last);
  in.Define("reverse", Reverse);
  in.Define("append", Append);
  in.Define("assoc", Assoc);
  in.Define("member", Member);
}

}  // namespace zav::lisp
