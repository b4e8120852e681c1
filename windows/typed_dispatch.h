// IDispatch answered from the type description of the object's interface: GetTypeInfoCount,
// GetTypeInfo and GetIDsOfNames come from it, Invoke is each object's own.
#pragma once

#include "windows/com_object.h"
#include "windows/win32.h"

namespace zav::win {

template <class Interface>
class TypedDispatch : public ComObject<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
    if (pctinfo == nullptr) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override {
    if (ppTInfo == nullptr) return E_POINTER;
    *ppTInfo = nullptr;
    if (iTInfo != 0) return DISP_E_BADINDEX;
    ITypeInfo* type = nullptr;
    const HRESULT hr = TypeInformation(type);
    if (FAILED(hr)) return hr;
    type->AddRef();
    *ppTInfo = type;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID,
                                          DISPID* rgDispId) override {
    ITypeInfo* type = nullptr;
    const HRESULT hr = TypeInformation(type);
    return FAILED(hr) ? hr : type->GetIDsOfNames(rgszNames, cNames, rgDispId);
  }

 protected:
  // The type description of the interface, held by the object; or why there is none.
  virtual HRESULT TypeInformation(ITypeInfo*& type) = 0;
};

}  // namespace zav::win
