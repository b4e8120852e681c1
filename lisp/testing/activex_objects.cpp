/*
 * Connects AutoLISP calls to the objects a test supplies. Installation records those objects under
 * the interpreter's address and defines the functions, which look them up there when they need
 * them. Object numbers travel through AutoLISP wrapped as entity names and are unwrapped before
 * each call on the test's objects. A LispError raised under vl-catch-all-apply becomes a marked
 * pair, which the two error functions recognise and read.
 */
#include "lisp/testing/activex_objects.h"

#include <map>
#include <vector>

#include "lisp/arguments.h"
#include "lisp/lisp_error.h"

namespace zav::lisp::testing {
namespace {

// Built-in functions are plain function pointers: they find their objects by interpreter.
std::map<const Interpreter*, ActiveXObjects*>& Registry() {
  static std::map<const Interpreter*, ActiveXObjects*> registry;
  return registry;
}

// An interpreter that was not installed makes at() throw std::out_of_range, which is no LispError
// and so passes through vl-catch-all-apply.
ActiveXObjects& ObjectsOf(const Interpreter& in) { return *Registry().at(&in); }

// Drawing entities and ActiveX objects share the type kEntity, so this check cannot tell one from
// the other.
uint64_t ObjectArgument(const Value& value) {
  if (value.GetType() != Type::kEntity) BadArgumentType("VLA-OBJECT", value);
  return value.AsEntity().id;
}

// What vl-catch-all-apply returns for an error: (VL-CATCH-ALL-APPLY-ERROR . "message").
constexpr const char* kErrorMarker = "VL-CATCH-ALL-APPLY-ERROR";

bool IsCaughtError(const Value& value) {
  // The marker is written in upper case because interned names are folded. A list that a program
  // builds itself with this symbol at its head counts as an error too.
  return value.IsCons() && value.AsCons().car.IsSymbol() && value.AsCons().car.AsSymbol()->name == kErrorMarker;
}

Value LoadCom(Interpreter&, std::span<const Value> args) {
  ExpectCount(args, 0, 0);
  return Value();
}

Value GetAcadObject(Interpreter& in, std::span<const Value> args) {
  ExpectCount(args, 0, 0);
  return Value(EntityName{ObjectsOf(in).Application()});
}

Value GetInterfaceObject(Interpreter& in, std::span<const Value> args) {
  ExpectCount(args, 2, 2);
  return Value(EntityName{ObjectsOf(in).GetInterfaceObject(ObjectArgument(args[0]), std::string(StringArgument(args[1])))});
}

Value InvokeMethod(Interpreter& in, std::span<const Value> args) {
  ExpectCount(args, 2, kAnyCount);
  const uint64_t object = ObjectArgument(args[0]);
  // A member may be given as a string or a symbol. "Open" arrives as written, but the symbol 'Open
  // arrives as "OPEN", so implementations must expect both spellings.
  const std::string member = args[1].IsString() ? std::string(args[1].AsString().View()) : SymbolArgument(args[1])->name;
  return ObjectsOf(in).InvokeMethod(object, member, args.subspan(2));
}

Value ReleaseObject(Interpreter& in, std::span<const Value> args) {
  ExpectCount(args, 1, 1);
  ObjectsOf(in).Release(ObjectArgument(args[0]));
  return Value();
}

Value CatchAllApply(Interpreter& in, std::span<const Value> args) {
  ExpectCount(args, 2, 2);
  std::vector<Value> arguments;
  // The list is unpacked outside the try, so errors in the call's own arguments reach the caller
  // instead of becoming an error value.
  for (const Value& a : Elements(ListArgument(args[1]))) arguments.push_back(a);
  try {
    return in.Apply(args[0], arguments);
  } catch (const LispError& error) {
    return MakeCons(Value(in.Symbols().Intern(kErrorMarker)), Value::Text(error.what()));
  }
}

Value CatchAllErrorP(Interpreter& in, std::span<const Value> args) {
  ExpectCount(args, 1, 1);
  return IsCaughtError(args[0]) ? in.True() : Value();
}

Value CatchAllErrorMessage(Interpreter&, std::span<const Value> args) {
  ExpectCount(args, 1, 1);
  if (!IsCaughtError(args[0])) BadArgumentType("VL-CATCH-ALL-APPLY-ERROR", args[0]);
  return args[0].AsCons().cdr;
}

// Returns its argument, so the call can be used as a value. Without an argument it returns the
// empty string and writes nothing to the command line.
Value Princ(Interpreter& in, std::span<const Value> args) {
  ExpectCount(args, 0, 1);
  if (args.empty()) return Value::Text("");
  ObjectsOf(in).CommandLine(std::string(StringArgument(args[0])));
  return args[0];
}

}  // namespace

void InstallActiveXFunctions(Interpreter& interpreter, ActiveXObjects& objects) {
  // Assignment replaces an earlier entry, so a new interpreter at a reused address gets its own
  // objects.
  Registry()[&interpreter] = &objects;
  interpreter.Define("vl-load-com", LoadCom);
  interpreter.Define("vlax-get-acad-object", GetAcadObject);
  interpreter.Define("vla-GetInterfaceObject", GetInterfaceObject);
  interpreter.Define("vlax-invoke-method", InvokeMethod);
  interpreter.Define("vlax-release-object", ReleaseObject);
  interpreter.Define("vl-catch-all-apply", CatchAllApply);
  interpreter.Define("vl-catch-all-error-p", CatchAllErrorP);
  interpreter.Define("vl-catch-all-error-message", CatchAllErrorMessage);
  interpreter.Define("princ", Princ);
}

}  // namespace zav::lisp::testing
