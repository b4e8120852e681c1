/*
 * Runs AutoLISP calls against real COM objects, which are kept in a map under numbers that stand
 * for them in Lisp values. A call looks up its object, compares member and arguments with the type
 * library, converts the arguments to VARIANTs, invokes by name and turns the answer back into a
 * Lisp value. A mismatch with the type library is only recorded and the call goes on, whereas a
 * failing COM call becomes a LispError. Numbers stay valid until Release drops their entry.
 */
#include "windows/tests/com_activex_objects.h"

#include <cstdio>
#include <vector>

#include "lisp/lisp_error.h"
#include "lisp/printer.h"
#include "windows/variant.h"
#include "windows/wide_text.h"

namespace zav::win::testing {
namespace {

using lisp::ErrorKind;
using lisp::LispError;
using lisp::Type;
using lisp::Value;

// Turns a failed HRESULT into the Lisp error a command file can catch. E_INVALIDARG, for example,
// gives "Automation Error 80070057: " and then the text; eight digits and the end mark fit easily
// into the buffer.
[[noreturn]] void Fail(const std::string& what, HRESULT result) {
  char number[16];
  std::snprintf(number, sizeof number, "%08lX", static_cast<unsigned long>(result));
  throw LispError(ErrorKind::kBadArgumentValue, "Automation Error " + std::string(number) + ": " + what);
}

// Whether an AutoLISP value passes for a parameter of this type.
bool Fits(const Value& value, const TYPEDESC& type) {
  // One pointer level is looked through, so a parameter passed by pointer is judged by the type it
  // points to.
  const VARTYPE vt = type.vt == VT_PTR ? type.lptdesc->vt : type.vt;
  if (vt == VT_VARIANT) return true;
  switch (value.GetType()) {
    case Type::kEntity: return vt == VT_DISPATCH || vt == VT_UNKNOWN;
    case Type::kString: return vt == VT_BSTR;
    case Type::kInt:
      // An integer fits a 16-bit parameter only when its value does: 8 fits VT_I2, VT_I4 and
      // VT_R8, while 70000 fits only the last two. A real is not accepted for an integer
      // parameter.
      return vt == VT_I4 || (vt == VT_I2 && value.AsInt() >= INT16_MIN && value.AsInt() <= INT16_MAX) ||
             vt == VT_R8;
    case Type::kReal: return vt == VT_R8 || vt == VT_R4;
    default: return false;
  }
}

}  // namespace

ComActiveXObjects::ComActiveXObjects(IDispatch* application) { objects_[kApplication] = application; }

// The reference is borrowed from the map entry and is good only while that entry exists. Unknown
// and released numbers end in the same Lisp error.
IDispatch& ComActiveXObjects::Object(uint64_t number) {
  auto found = objects_.find(number);
  if (found == objects_.end()) throw LispError(ErrorKind::kBadArgumentType, "bad argument type: released object");
  return *found->second.Get();
}

uint64_t ComActiveXObjects::GetInterfaceObject(uint64_t application, const std::string& prog_id) {
  // Called only for its check: a released or unknown application number must fail before anything
  // is created.
  Object(application);
  CLSID class_id{};
  HRESULT result = ::CLSIDFromProgID(Utf8ToWide(prog_id).c_str(), &class_id);
  if (FAILED(result)) Fail("Problem beim Abrufen eines Objekts aus " + prog_id, result);
  Microsoft::WRL::ComPtr<IDispatch> created;
  result = ::CoCreateInstance(class_id, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&created));
  if (FAILED(result)) Fail("Problem beim Abrufen eines Objekts aus " + prog_id, result);
  objects_[next_] = created;
  // Numbers count upward and are not given out again after a Release, so a stale number cannot
  // reach a newer object.
  return next_++;
}

void ComActiveXObjects::CheckAgainstTypeLibrary(IDispatch& object, const std::string& member,
                                                std::span<const Value> arguments) {
  Microsoft::WRL::ComPtr<ITypeInfo> info;
  if (FAILED(object.GetTypeInfo(0, 0, &info))) {
    mismatches.push_back(member + ": the object describes no type");
    return;
  }
  std::wstring name = Utf8ToWide(member);
  LPOLESTR names[1] = {name.data()};
  MEMBERID id = 0;
  if (FAILED(info->GetIDsOfNames(names, 1, &id))) {
    mismatches.push_back(member + ": no such member in the type library");
    return;
  }
  TYPEATTR* attributes = nullptr;
  // Only the function count is needed, so it is copied and the TYPEATTR goes back to the type info
  // at once.
  info->GetTypeAttr(&attributes);
  const WORD functions = attributes->cFuncs;
  info->ReleaseTypeAttr(attributes);
  for (UINT i = 0; i < functions; ++i) {
    FUNCDESC* function = nullptr;
    if (FAILED(info->GetFuncDesc(i, &function))) continue;
    // A property's get and put functions can carry the same member id, so the invoke kind must
    // match too; a name that is only a property ends at "not a method".
    if (function->memid == id && function->invkind == INVOKE_FUNC) {
      std::vector<const TYPEDESC*> parameters;
      for (SHORT p = 0; p < function->cParams; ++p) {
        const ELEMDESC& parameter = function->lprgelemdescParam[p];
        // The return value may be listed as a last parameter. The caller receives it as the answer
        // and does not pass it, so it must not count as an expected argument.
        if (!(parameter.paramdesc.wParamFlags & PARAMFLAG_FRETVAL)) parameters.push_back(&parameter.tdesc);
      }
      if (arguments.size() != parameters.size()) {
        mismatches.push_back(member + ": " + std::to_string(arguments.size()) + " arguments for " +
                             std::to_string(parameters.size()) + " parameters");
      }
      // Stops at the shorter of the two lists, so a wrong count is noted once and the arguments
      // that do have a parameter are still checked.
      for (size_t a = 0; a < arguments.size() && a < parameters.size(); ++a) {
        if (!Fits(arguments[a], *parameters[a])) {
          mismatches.push_back(member + ": argument " + std::to_string(a + 1) + " " + lisp::Print(arguments[a]) +
                               " does not fit its parameter");
        }
      }
      // Released only here, because the collected parameter pointers point into this description.
      info->ReleaseFuncDesc(function);
      return;
    }
    info->ReleaseFuncDesc(function);
  }
  mismatches.push_back(member + ": not a method");
}

Value ComActiveXObjects::InvokeMethod(uint64_t number, const std::string& member, std::span<const Value> arguments) {
  IDispatch& object = Object(number);
  CheckAgainstTypeLibrary(object, member, arguments);
  std::wstring name = Utf8ToWide(member);
  LPOLESTR names[1] = {name.data()};
  DISPID id = 0;
  HRESULT result = object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(result)) Fail("unbekannter Name " + member, result);

  std::string call = member;
  // Owns the converted arguments until Invoke has returned. The VARIANTs in raw are plain copies
  // that share their strings and object pointers and do not free them.
  std::vector<Variant> held;
  for (const Value& a : arguments) {
    switch (a.GetType()) {
      case Type::kEntity: held.push_back(Variant::Dispatch(&Object(a.AsEntity().id))); call += " <object>"; break;
      case Type::kString: held.push_back(Variant::Text(std::string(a.AsString().View()))); break;
      case Type::kInt: held.push_back(Variant::Int32(a.AsInt())); break;
      case Type::kReal: held.push_back(Variant::Double(a.AsReal())); break;
      default: throw LispError(ErrorKind::kBadArgumentType, "bad argument type: " + lisp::Print(a));
    }
    if (a.GetType() != Type::kEntity) call += " " + lisp::Print(a);
  }
  // Noted before Invoke, so a call that the object then fails is listed as well.
  calls.push_back(call);
  std::vector<VARIANT> raw;  // DISPPARAMS lists the arguments last to first
  for (auto it = held.rbegin(); it != held.rend(); ++it) raw.push_back(**it);
  DISPPARAMS parameters{raw.data(), nullptr, static_cast<UINT>(raw.size()), 0};
  Variant answer;
  result = object.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, &*answer, nullptr, nullptr);
  if (FAILED(result)) Fail(member, result);
  switch (answer->vt) {
    case VT_I2: return Value(static_cast<int32_t>(answer->iVal));
    case VT_I4: return Value(static_cast<int32_t>(answer->lVal));
    case VT_EMPTY: return Value();
    default: throw LispError(ErrorKind::kBadArgumentType, member + ": an answer AutoLISP does not take");
  }
}

void ComActiveXObjects::Release(uint64_t object) {
  // Called for its check, so releasing a number twice is an error and not a silent no-op.
  Object(object);
  objects_.erase(object);
}

}  // namespace zav::win::testing
