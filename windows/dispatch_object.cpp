/*
 * Carries out calls by member name on an IDispatch object. Call, Read and Write gather their
 * arguments and meet in Invoke, which gets the member's id from MemberId, turns the arguments
 * round and passes a failure to ThrowCallFailure. The Automation methods sit on top and convert
 * between Value and Variant. The id cache is filled without a lock, so calls on one object must
 * not overlap on several threads.
 */
#include "windows/dispatch_object.h"

#include <algorithm>
#include <cstdio>

#include "common/errors.h"
#include "windows/wide_text.h"

namespace zav::win {
namespace {

std::string HexNumber(HRESULT number) {
  char text[16];
  // Prints eight digits, as in "0x80004005" for E_FAIL: ten characters and the terminator, which
  // fit the buffer. The cast matches what %lX expects.
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(number));
  return text;
}

// The failure of a call, with what the object said about it.
[[noreturn]] void ThrowCallFailure(const std::string& member, HRESULT result, EXCEPINFO& info) {
  HRESULT number = result;
  std::string description;
  if (result == DISP_E_EXCEPTION) {
    // An object may put off filling in the details until asked, so this has to run before any
    // field is read.
    if (info.pfnDeferredFillIn != nullptr) info.pfnDeferredFillIn(&info);
    if (info.scode != 0) {
      // scode wins over wCode. A wCode of 1001 (0x3E9) becomes 0x800403E9; with both zero the
      // number stays DISP_E_EXCEPTION.
      number = info.scode;
    } else if (info.wCode != 0) {
      number = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, info.wCode);
    }
    // Must come before the strings are freed below. After other failures they are still null from
    // Invoke's zeroed EXCEPINFO, which SysFreeString accepts.
    description = BstrToUtf8(info.bstrDescription);
  }
  ::SysFreeString(info.bstrSource);
  ::SysFreeString(info.bstrDescription);
  ::SysFreeString(info.bstrHelpFile);
  std::string message = member + ": call failed (" + HexNumber(number) + ")";
  if (!description.empty()) message += ": " + description;
  throw HostError(static_cast<int32_t>(number), message);
}

}  // namespace

DispatchObject::DispatchObject(IDispatch* object) : object_(object) {}

DISPID DispatchObject::MemberId(const std::string& name) {
  const auto known = member_ids_.find(name);
  if (known != member_ids_.end()) return known->second;
  // A named local, because `names` points into its buffer during the lookup.
  std::wstring wide = Utf8ToWide(name);
  LPOLESTR names[1] = {wide.data()};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT result = object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(result)) {
    throw HostError(static_cast<int32_t>(result), name + ": no such member (" + HexNumber(result) + ")");
  }
  // Only successful lookups are stored, so a missing member is looked up again next time.
  member_ids_.emplace(name, id);
  return id;
}

Variant DispatchObject::Invoke(const std::string& name, WORD flags, std::vector<Variant>& arguments) {
  const DISPID id = MemberId(name);
  // Invoke takes the arguments last to first.
  std::vector<VARIANT> reversed(arguments.size());
  // Copies the VARIANT structures bit by bit: (a, b, c) becomes (c, b, a). Ownership stays with
  // `arguments`, so the copies must not be cleared.
  std::transform(arguments.rbegin(), arguments.rend(), reversed.begin(), [](Variant& v) { return *v; });
  DISPID put_id = DISPID_PROPERTYPUT;
  DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  // A property put has to mark the new value as the named argument DISPID_PROPERTYPUT. It is the
  // first in the reversed array, where named arguments belong.
  if (flags & DISPATCH_PROPERTYPUT) {
    parameters.rgdispidNamedArgs = &put_id;
    parameters.cNamedArgs = 1;
  }
  Variant result;
  EXCEPINFO info{};
  UINT argument_error = 0;
  const HRESULT status = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters,
                                         (flags & DISPATCH_PROPERTYPUT) ? nullptr : &*result, &info,
                                         &argument_error);
  if (FAILED(status)) ThrowCallFailure(name, status, info);
  return result;
}

Variant DispatchObject::Call(const std::string& method, std::vector<Variant>& arguments) {
  // Both flags are given, so a property that takes parameters can be called like a method.
  return Invoke(method, DISPATCH_METHOD | DISPATCH_PROPERTYGET, arguments);
}

Variant DispatchObject::Call(const std::string& method) {
  std::vector<Variant> none;
  return Call(method, none);
}

Variant DispatchObject::Read(const std::string& property) {
  std::vector<Variant> none;
  return Invoke(property, DISPATCH_PROPERTYGET, none);
}

void DispatchObject::Write(const std::string& property, Variant value) {
  std::vector<Variant> arguments;
  arguments.push_back(std::move(value));
  Invoke(property, DISPATCH_PROPERTYPUT, arguments);
}

Value DispatchObject::GetProperty(const std::string& name) { return ToValue(*Read(name)); }

void DispatchObject::PutProperty(const std::string& name, const Value& value) { Write(name, FromValue(value)); }

Value DispatchObject::CallMethod(const std::string& name, std::vector<Value>& arguments) {
  std::vector<Variant> values;
  values.reserve(arguments.size());
  for (const Value& argument : arguments) values.push_back(FromValue(argument));
  // Built in a second pass because each reference points at an element of `values`; adding to that
  // vector afterwards could move the elements.
  std::vector<Variant> references;
  references.reserve(values.size());
  for (Variant& value : values) references.push_back(Variant::ByRef(value));
  Variant result = Call(name, references);
  // Reached only if the call succeeded; when Call throws, the caller's arguments are unchanged.
  for (size_t i = 0; i < arguments.size(); ++i) arguments[i] = ToValue(*values[i]);
  return ToValue(*result);
}

}  // namespace zav::win
