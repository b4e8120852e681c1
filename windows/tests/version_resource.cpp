/*
 * Reads one named string from a file's version resource by loading the whole resource into a
 * buffer and looking the string up by its path.
 */
#include "windows/tests/version_resource.h"

#include <vector>

#include "windows/win32.h"

namespace zav::win::testing {

std::wstring VersionString(const std::wstring& path, const wchar_t* name) {
  DWORD ignored = 0;
  std::vector<char> data(::GetFileVersionInfoSizeW(path.c_str(), &ignored));
  if (data.empty() || !::GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(data.size()), data.data())) return {};
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring query = std::wstring(L"\\StringFileInfo\\040704B0\\") + name;
  if (!::VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &length)) return {};
  // `value` points into `data`, so the text is copied out before the buffer goes.
  return value;
}

}  // namespace zav::win::testing
