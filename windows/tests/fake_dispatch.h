// A late-bound automation object for the tests: members by name (case-insensitive), each a
// handler that reads its arguments in parameter order and returns a VARIANT. A handler throws
// FakeFailure to fail the call the way automation servers do, through EXCEPINFO.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "windows/com_object.h"
#include "windows/variant.h"
#include "windows/win32.h"

namespace zav::win::testing {

struct FakeFailure {
  HRESULT number;
  std::string description;
};

// The arguments of one call, first parameter first; by-reference ones are read through.
class FakeArguments {
 public:
  FakeArguments(DISPPARAMS* parameters, WORD flags) : parameters_(parameters), flags_(flags) {}
  size_t Count() const;
  bool IsMissing(size_t index) const;
  const VARIANT& At(size_t index) const;  // a missing one fails with DISP_E_PARAMNOTFOUND
  VARIANT& Raw(size_t index) const;       // as passed, by reference or not
  // The value a property put assigns.
  const VARIANT& PutValue() const;
  bool IsPut() const { return (flags_ & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }
  std::string Text(size_t index) const;
  int32_t Integer(size_t index) const;
  double Number(size_t index) const;
  // An out parameter: writes `value` into the variable the caller passed by reference.
  void SetOut(size_t index, Variant value) const;

 private:
  DISPPARAMS* parameters_;
  WORD flags_;
};

using FakeMember = std::function<Variant(const FakeArguments&)>;

class FakeDispatch : public ComObject<IDispatch> {
 public:
  FakeDispatch() = default;
  ~FakeDispatch() override = default;

  void AddMember(const std::wstring& name, FakeMember member);
  // A property that reads `get` and, when `put` is given, can be assigned.
  void AddProperty(const std::wstring& name, std::function<Variant()> get,
                   std::function<void(const VARIANT&)> put = nullptr);
  // The names of the members called so far, in order.
  const std::vector<std::string>& Calls() const { return calls_; }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                          DISPID* rgDispId) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                   UINT* puArgErr) override;

 protected:
  // Type information for GetTypeInfo; none by default.
  virtual ITypeInfo* TypeInformation() { return nullptr; }

 private:
  struct Member {
    std::wstring name;
    FakeMember call;
  };
  std::vector<Member> members_;
  std::vector<std::string> calls_;
};

}  // namespace zav::win::testing
