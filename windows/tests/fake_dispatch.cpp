/*
 * Implements a late-bound COM object whose members are handlers in a list. A caller turns a name
 * into a DISPID, which is the handler's place in that list, and Invoke runs the handler with a
 * view of the arguments in parameter order. Handlers report failure by throwing, and Invoke turns
 * that into EXCEPINFO or an HRESULT so that no FakeFailure or HostError crosses the COM boundary.
 */
#include "windows/tests/fake_dispatch.h"

#include <cwchar>
#include <utility>

#include "common/errors.h"
#include "windows/wide_text.h"

namespace zav::win::testing {
size_t FakeArguments::Count() const { return parameters_->cArgs - parameters_->cNamedArgs; }

// An argument can be missing in two ways: the call is too short, or it passes the marker for an
// omitted optional parameter.
bool FakeArguments::IsMissing(size_t index) const { return index >= Count() || win::IsMissing(Raw(index)); }

VARIANT& FakeArguments::Raw(size_t index) const {
  if (index >= Count()) throw FakeFailure{DISP_E_PARAMNOTFOUND, "argument missing"};
  // COM stores arguments last to first, with the named ones in the lowest places. For three
  // arguments, index 0 is therefore rgvarg[2] and index 2 is rgvarg[0].
  return parameters_->rgvarg[parameters_->cArgs - 1 - index];
}

const VARIANT& FakeArguments::At(size_t index) const {
  if (IsMissing(index)) throw FakeFailure{DISP_E_PARAMNOTFOUND, "argument missing"};
  return ReadThrough(Raw(index));
}

// In a property put the new value is the argument named DISPID_PROPERTYPUT, which Count leaves
// out, so it has to be found by its id.
const VARIANT& FakeArguments::PutValue() const {
  for (UINT i = 0; i < parameters_->cNamedArgs; ++i) {
    if (parameters_->rgdispidNamedArgs[i] == DISPID_PROPERTYPUT) return ReadThrough(parameters_->rgvarg[i]);
  }
  throw FakeFailure{DISP_E_PARAMNOTFOUND, "no value to assign"};
}

std::string FakeArguments::Text(size_t index) const { return ToValue(At(index)).AsText(); }
int32_t FakeArguments::Integer(size_t index) const { return ToValue(At(index)).AsInt32(); }
double FakeArguments::Number(size_t index) const { return ToValue(At(index)).AsDouble(); }

void FakeArguments::SetOut(size_t index, Variant value) const {
  VARIANT& slot = Raw(index);
  // The content is moved, not copied: the old value is cleared, the new one is taken over bit by
  // bit, and the source is then emptied so that its destructor does not free what the caller now
  // owns.
  if (slot.vt == (VT_BYREF | VT_VARIANT)) {
    ::VariantClear(slot.pvarVal);
    *slot.pvarVal = *value;
    ::VariantInit(&*value);
  } else if (slot.vt == (VT_BYREF | VT_DISPATCH) && value->vt == VT_DISPATCH) {
    // The caller's variable owns the object it held, so that reference is given up before the
    // pointer is overwritten.
    if (*slot.ppdispVal != nullptr) (*slot.ppdispVal)->Release();
    *slot.ppdispVal = value->pdispVal;
    ::VariantInit(&*value);
  } else {
    throw FakeFailure{DISP_E_TYPEMISMATCH, "out parameter not passed by reference"};
  }
}

void FakeDispatch::AddMember(const std::wstring& name, FakeMember member) {
  members_.push_back({name, std::move(member)});
}

void FakeDispatch::AddProperty(const std::wstring& name, std::function<Variant()> get,
                               std::function<void(const VARIANT&)> put) {
  // One handler serves get and put and tells them apart by the call's flags; an empty put function
  // makes the property read-only.
  AddMember(name, [get = std::move(get), put = std::move(put), name](const FakeArguments& arguments) {
    if (!arguments.IsPut()) return get();
    if (!put) throw FakeFailure{DISP_E_MEMBERNOTFOUND, WideToUtf8(name) + " is read-only"};
    put(arguments.PutValue());
    return Variant();
  });
}

HRESULT FakeDispatch::GetTypeInfoCount(UINT* pctinfo) {
  *pctinfo = TypeInformation() != nullptr ? 1 : 0;
  return S_OK;
}

HRESULT FakeDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  ITypeInfo* info = TypeInformation();
  *ppTInfo = info;
  if (info == nullptr) return E_NOTIMPL;
  // The caller receives a reference of its own to release.
  info->AddRef();
  return S_OK;
}

HRESULT FakeDispatch::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
  if (cNames == 0) return E_INVALIDARG;
  for (UINT n = 0; n < cNames; ++n) rgDispId[n] = DISPID_UNKNOWN;
  for (size_t i = 0; i < members_.size(); ++i) {
    if (_wcsicmp(members_[i].name.c_str(), rgszNames[0]) == 0) {
      // DISPIDs are list positions counted from 1, so members may be appended but not reordered
      // once a caller holds an id. When a name was added twice, the first one is found.
      rgDispId[0] = static_cast<DISPID>(i + 1);
      // Further names would be parameter names, which are not kept, so they stay DISPID_UNKNOWN
      // and the whole lookup fails.
      return cNames == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

HRESULT FakeDispatch::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                             VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT*) {
  if (dispIdMember < 1 || static_cast<size_t>(dispIdMember) > members_.size()) return DISP_E_MEMBERNOTFOUND;
  // This refers into the list, so a handler must not add members to its own object while it runs.
  Member& member = members_[static_cast<size_t>(dispIdMember - 1)];
  calls_.push_back(WideToUtf8(member.name));
  AddRef();  // a member may drop the last outside reference
  HRESULT status = S_OK;
  try {
    Variant result = member.call(FakeArguments(pDispParams, wFlags));
    if (pVarResult != nullptr) {
      *pVarResult = *result;
      ::VariantInit(&*result);
    }
  } catch (const FakeFailure& failure) {
    if (pExcepInfo != nullptr) {
      *pExcepInfo = EXCEPINFO{};
      pExcepInfo->scode = failure.number;
      pExcepInfo->bstrDescription = Bstr(failure.description).Release();
      status = DISP_E_EXCEPTION;
    } else {
      status = failure.number;
    }
  } catch (const HostError& failure) {  // argument conversions
    status = failure.Number();
  }
  Release();
  // The object may already be gone after Release, so only the local status is used from here on.
  return status;
}

}  // namespace zav::win::testing
