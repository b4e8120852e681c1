// The add-in's registry entries: its class, ProgID, type library and interface, written from
// one table under either classes root (machine-wide or per user) and removed again.
#pragma once

#include <string>

#include "windows/win32.h"

namespace zav::win {

enum class RegistrationScope {
  Machine,  // HKEY_LOCAL_MACHINE\Software\Classes: every user (needs administrator rights)
  User,     // HKEY_CURRENT_USER\Software\Classes: the current user only
};

inline constexpr wchar_t kProgId[] = L"ZAV_Parzello_17_00.Application";

// Writes every entry for the DLL at `module_path`. Stops at the first failing write, removes
// what it wrote and returns that failure.
HRESULT RegisterServer(RegistrationScope scope, const std::wstring& module_path);

// Removes every entry; entries that are already gone are no failure, so it may run any number
// of times.
HRESULT UnregisterServer(RegistrationScope scope);

}  // namespace zav::win
