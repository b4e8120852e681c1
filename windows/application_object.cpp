/*
 * Serves the add-in's command to COM callers. Late-bound calls enter through Invoke and
 * early-bound ones through AppCommand; both reduce their arguments to a host, a UTF-8 command and
 * a modal flag, and meet in Run, which hands them to the application held by the object.
 * CreateApplicationObject builds an instance and passes the caller its first interface pointer,
 * after which reference counting alone decides how long it lives.
 */
#include "windows/application_object.h"

#include <memory>
#include <string>

#include <wrl/client.h>

#include "app/app_command.h"
#include "dialog/version_info.h"
#include "windows/com_ids.h"
#include "windows/com_module.h"
#include "windows/com_result.h"
#include "windows/dispatch_host.h"
#include "windows/registry_settings_store.h"
#include "windows/typed_dispatch.h"
#include "windows/variant.h"
#include "windows/wide_text.h"
#include "windows/win32_toolkit.h"

namespace zav::win {
namespace {

using Microsoft::WRL::ComPtr;

constexpr DISPID kAppCommandId = 1;
// Also serves in Invoke as the value of failed_argument that means every argument was converted.
constexpr UINT kAppCommandParameters = 3;

// Not passed at all, or passed as left out.
bool LeftOut(const VARIANT* argument) { return argument == nullptr || IsMissing(*argument); }

class ApplicationObject final : public TypedDispatch<_Application> {
 public:
  ApplicationObject()
      : toolkit_(ComponentVersion().ProductName), application_(toolkit_, store_) {}

  // Late-bound callers pass whatever their language has: objects, texts and numbers by value
  // or by reference, left out, or named. They are converted here rather than by the type
  // library's dispatcher, which refuses a by-value argument for a by-reference parameter.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                                   VARIANT* pVarResult, EXCEPINFO*, UINT* puArgErr) override {
    if (dispIdMember != kAppCommandId) return DISP_E_MEMBERNOTFOUND;
    // Tests the one bit, because some callers combine DISPATCH_METHOD with DISPATCH_PROPERTYGET.
    if (!(wFlags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    if (pDispParams == nullptr) return E_POINTER;
    const VARIANT* arguments[kAppCommandParameters] = {nullptr, nullptr, nullptr};
    const UINT named = pDispParams->cNamedArgs;
    const UINT count = pDispParams->cArgs;
    // Checking named against count here keeps the unsigned subtraction below from wrapping.
    if (count > kAppCommandParameters || named > count) return DISP_E_BADPARAMCOUNT;
    // rgvarg holds the arguments last to first, with named ones in front. For three arguments of
    // which one is named, positions 0 and 1 come from rgvarg[2] and rgvarg[1], and rgvarg[0] is
    // the named one.
    for (UINT i = 0; i < count - named; ++i) arguments[i] = &pDispParams->rgvarg[count - 1 - i];
    for (UINT i = 0; i < named; ++i) {
      const DISPID parameter = pDispParams->rgdispidNamedArgs[i];
      // A named argument's id is its parameter's position, 0 to 2. The sign is tested before the
      // cast, since ids such as DISPID_PROPERTYPUT are negative.
      if (parameter < 0 || static_cast<UINT>(parameter) >= kAppCommandParameters) return DISP_E_PARAMNOTFOUND;
      arguments[parameter] = &pDispParams->rgvarg[i];
    }
    // Holds the position of the argument being converted, so that a failure can be traced to it
    // afterwards.
    UINT failed_argument = 0;
    const HRESULT hr = GuardedResult([&] {
      ComPtr<IDispatch> host;
      std::string command;
      int16_t start_modal = 0;
      failed_argument = 0;
      if (!LeftOut(arguments[0])) host = ToDispatch(*arguments[0]);
      failed_argument = 1;
      if (!LeftOut(arguments[1])) command = ToValue(*arguments[1]).AsText();
      failed_argument = 2;
      if (!LeftOut(arguments[2])) start_modal = static_cast<int16_t>(ToValue(*arguments[2]).AsInt32());
      failed_argument = kAppCommandParameters;
      const int16_t result = Run(host.Get(), command, start_modal);
      if (pVarResult != nullptr) {
        ::VariantInit(pVarResult);
        pVarResult->vt = VT_I2;
        pVarResult->iVal = result;
      }
    });
    // A failure inside Run arrives with failed_argument at 3 and keeps its own HRESULT; only
    // conversion failures become a type mismatch.
    if (FAILED(hr) && failed_argument < kAppCommandParameters) {
      if (puArgErr != nullptr) {
        // The index into rgvarg of the argument that could not be converted.
        for (UINT i = 0; i < count; ++i) {
          // Comparing addresses finds the index for positional and named arguments alike: a bad
          // command among three positional ones gives 1.
          if (&pDispParams->rgvarg[i] == arguments[failed_argument]) *puArgErr = i;
        }
      }
      return DISP_E_TYPEMISMATCH;
    }
    return hr;
  }

  // _Application: every parameter may be left out (a null pointer).
  HRESULT STDMETHODCALLTYPE AppCommand(IDispatch** AcadAppObj, BSTR* CommandString, short* StartModal,
                                       short* Result) override {
    if (Result == nullptr) return E_POINTER;
    *Result = 0;
    return GuardedResult([&] {
      *Result = Run(AcadAppObj != nullptr ? *AcadAppObj : nullptr,
                    CommandString != nullptr ? BstrToUtf8(*CommandString) : std::string(),
                    StartModal != nullptr ? *StartModal : 0);
    });
  }

 private:
  // Private, so that instances end through Release and cannot live on the stack.
  ~ApplicationObject() = default;

  int16_t Run(IDispatch* host, const std::string& command, int16_t start_modal) {
    const ComPtr<_Application> keep_alive(this);  // the dialog's events may release the caller's reference
    return application_.AppCommand(host != nullptr ? MakeDispatchApplication(host) : nullptr, command, start_modal);
  }

  // Loaded from the DLL's own type library on first use.
  HRESULT TypeInformation(ITypeInfo*& type) override {
    // Kept after the first success; a failed load leaves it null, so the next call tries again.
    if (!type_info_) {
      ComPtr<ITypeLib> library;
      HRESULT hr = ::LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, &library);
      if (SUCCEEDED(hr)) hr = library->GetTypeInfoOfGuid(kInterfaceId, &type_info_);
      if (FAILED(hr)) return hr;
    }
    // Lent without AddRef: type_info_ keeps the reference.
    type = type_info_.Get();
    return S_OK;
  }

  // Declared first, hence destroyed last among these members, so the DLL stays counted as in use
  // while the others are torn down.
  ModuleLock module_lock_;
  ComPtr<ITypeInfo> type_info_;
  Win32Toolkit toolkit_;
  RegistrySettingsStore store_;
  // Must stay below toolkit_ and store_, which its constructor receives and which are built in
  // declaration order.
  Application application_;
};

}  // namespace

HRESULT CreateApplicationObject(REFIID interface_id, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  ApplicationObject* instance = nullptr;
  const HRESULT hr = GuardedResult([&] { instance = new ApplicationObject(); });
  if (FAILED(hr)) return hr;
  const HRESULT answer = instance->QueryInterface(interface_id, object);
  // Gives up the creator's reference: after a successful query the caller holds the only one,
  // after a refused one the object is deleted here.
  instance->Release();
  return answer;
}

}  // namespace zav::win
