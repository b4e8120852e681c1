/*
 * Keeps the DLL's module handle, from which ModulePath derives its file path, and one atomic count
 * shared by ModuleLock objects and explicit server locks.
 */
#include "windows/com_module.h"

#include <atomic>

namespace zav::win {
namespace {

HMODULE module_handle = nullptr;
std::atomic<long> lock_count{0};

}  // namespace

HMODULE ModuleHandle() { return module_handle; }
void SetModuleHandle(HMODULE module) { module_handle = module; }

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(module_handle, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A truncated path returns the full buffer size, so only a smaller length proves that the path
    // fitted.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // truncated: try again with room for a long path
  }
}

ModuleLock::ModuleLock() { LockModule(); }
ModuleLock::~ModuleLock() { UnlockModule(); }

void LockModule() { ++lock_count; }
void UnlockModule() { --lock_count; }
bool ModuleInUse() { return lock_count.load() != 0; }

}  // namespace zav::win
