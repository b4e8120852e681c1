/*
 * Finds the requested class in a table and hands out a factory for it. The factory carries the
 * table entry's creator function and calls it for every CreateInstance, so it knows nothing of the
 * class it creates.
 */
#include "windows/class_factory.h"

#include <array>
#include <new>

#include "windows/application_object.h"
#include "windows/com_ids.h"
#include "windows/com_module.h"
#include "windows/com_object.h"

namespace zav::win {
namespace {

using Creator = HRESULT (*)(REFIID interface_id, void** object);

struct ClassEntry {
  const CLSID& class_id;
  Creator create;
};

// A further creatable class needs only its own entry here.
const std::array<ClassEntry, 1> kClasses{{
    {kClassId, &CreateApplicationObject},
}};

class ClassFactory final : public ComObject<IClassFactory> {
 public:
  explicit ClassFactory(Creator create) : create_(create) {}

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
    return create_(riid, ppvObject);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override {
    // Feeds the same count as ModuleLock, so each lock needs a matching unlock before the DLL may
    // unload.
    if (fLock) {
      LockModule();
    } else {
      UnlockModule();
    }
    return S_OK;
  }

 private:
  ~ClassFactory() = default;

  Creator create_;
};

}  // namespace

HRESULT GetClassFactory(REFCLSID class_id, REFIID interface_id, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  for (const ClassEntry& entry : kClasses) {
    if (entry.class_id != class_id) continue;
    // With nothrow, lack of memory becomes an HRESULT and no exception crosses the COM boundary.
    auto* factory = new (std::nothrow) ClassFactory(entry.create);
    if (factory == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(interface_id, object);
    factory->Release();
    return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace zav::win
