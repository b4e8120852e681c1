// The DLL as a COM server: its module handle and file path, and the count of what keeps it
// loaded (live objects, server locks, open windows) that DllCanUnloadNow answers from.
#pragma once

#include <string>

#include "windows/win32.h"

namespace zav::win {

HMODULE ModuleHandle();
void SetModuleHandle(HMODULE module);
std::wstring ModulePath();  // full path of the DLL file

// Held by everything that must keep the DLL loaded while it lives.
class ModuleLock {
 public:
  ModuleLock();
  ~ModuleLock();
  ModuleLock(const ModuleLock&) = delete;
  ModuleLock& operator=(const ModuleLock&) = delete;
};

void LockModule();
void UnlockModule();
bool ModuleInUse();

}  // namespace zav::win
