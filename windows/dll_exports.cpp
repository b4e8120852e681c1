// The DLL's exported entry points: the in-process server functions that COM and regsvr32
// call. Each returns an HRESULT and lets no failure out.
#include <cwchar>

#include "windows/class_factory.h"
#include "windows/com_module.h"
#include "windows/com_result.h"
#include "windows/registration.h"
#include "windows/win32.h"

using zav::win::RegistrationScope;

extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID) {
  if (fdwReason == DLL_PROCESS_ATTACH) {
    zav::win::SetModuleHandle(hinstDLL);
    ::DisableThreadLibraryCalls(hinstDLL);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return zav::win::GetClassFactory(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow() { return zav::win::ModuleInUse() ? S_FALSE : S_OK; }

// "regsvr32 /n /i:user" registers for the current user alone (no administrator rights needed),
// "regsvr32 /u /n /i:user" removes that again; without a command line it acts machine-wide.
STDAPI DllInstall(BOOL bInstall, PCWSTR pszCmdLine) {
  RegistrationScope scope = RegistrationScope::Machine;
  if (pszCmdLine != nullptr && *pszCmdLine != L'\0') {
    if (_wcsicmp(pszCmdLine, L"user") != 0) return E_INVALIDARG;
    scope = RegistrationScope::User;
  }
  HRESULT hr = E_FAIL;
  const HRESULT guarded = zav::win::GuardedResult([&] {
    hr = bInstall ? zav::win::RegisterServer(scope, zav::win::ModulePath()) : zav::win::UnregisterServer(scope);
  });
  return FAILED(guarded) ? guarded : hr;
}

// Machine-wide registration, for every user of the computer.
STDAPI DllRegisterServer() { return DllInstall(TRUE, nullptr); }
STDAPI DllUnregisterServer() { return DllInstall(FALSE, nullptr); }
