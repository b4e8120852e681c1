// The IUnknown of the COM objects this face implements, written once: a reference count that
// starts with the creator's reference and deletes the object at none, and QueryInterface
// answering IUnknown, the implemented interface and its IDispatch base when it has one. An
// object answering further IIDs adds them by overriding Find.
#pragma once

#include <atomic>
#include <type_traits>

#include "windows/win32.h"

namespace zav::win {

template <class Interface>
class ComObject : public Interface {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = Find(riid);
    if (*object == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

  // The interface pointer that answers `riid`, or null.
  virtual void* Find(REFIID riid) {
    if (riid == IID_IUnknown || riid == __uuidof(Interface)) return static_cast<Interface*>(this);
    if constexpr (std::is_base_of_v<IDispatch, Interface>) {
      if (riid == IID_IDispatch) return static_cast<Interface*>(this);
    }
    return nullptr;
  }

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace zav::win
