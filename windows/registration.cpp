#include "windows/registration.h"

#include <array>
#include <string_view>

#include "windows/com_ids.h"

namespace zav::win {
namespace {

// One registry value: key below the classes root, value name (empty: the key's default value)
// and the value text. Keys and texts may hold the placeholders that Expand fills in.
struct RegistryEntry {
  const wchar_t* key;
  const wchar_t* name;
  const wchar_t* value;
};

// The rows of com_registry.txt, which the installer packages carry as well.
constexpr std::array kEntries{
#include "com_registry_entries.inc"
};

// Trees removed on unregistration, each with everything below it.
constexpr std::array kTrees{L"$PROGID", L"CLSID\\$CLSID", L"TypeLib\\$LIBID", L"Interface\\$IID"};

std::wstring GuidText(const GUID& guid) {
  std::array<wchar_t, 40> text{};
  ::StringFromGUID2(guid, text.data(), static_cast<int>(text.size()));
  return text.data();
}

// The folder with its closing backslash, as the installer package writes it ([INSTALLDIR]).
std::wstring DirectoryOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring Expand(std::wstring_view pattern, const std::wstring& module_path) {
  const std::array<std::pair<std::wstring_view, std::wstring>, 7> placeholders{{
      // Longer names first, so that $MODULEDIR is not taken for $MODULE.
      {L"$MODULEDIR", DirectoryOf(module_path)},
      {L"$MODULE", module_path},
      {L"$PROGID", kProgId},
      {L"$CLSID", GuidText(kClassId)},
      {L"$LIBID", GuidText(kTypeLibraryId)},
      {L"$IID", GuidText(kInterfaceId)},
      {L"$PLATFORM", sizeof(void*) == 8 ? L"win64" : L"win32"},
  }};
  std::wstring text;
  for (size_t i = 0; i < pattern.size();) {
    bool replaced = false;
    for (const auto& [name, value] : placeholders) {
      if (pattern.substr(i, name.size()) == name) {
        text += value;
        i += name.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) text += pattern[i++];
  }
  return text;
}

HKEY ScopeRoot(RegistrationScope scope) {
  return scope == RegistrationScope::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

HRESULT WriteEntry(HKEY root, const RegistryEntry& entry, const std::wstring& module_path) {
  HKEY key = nullptr;
  LSTATUS status = ::RegCreateKeyExW(root, Expand(entry.key, module_path).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                     nullptr, &key, nullptr);
  if (status == ERROR_SUCCESS) {
    const std::wstring value = Expand(entry.value, module_path);
    status = ::RegSetValueExW(key, *entry.name ? entry.name : nullptr, 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
  }
  return HRESULT_FROM_WIN32(status);
}

HRESULT RemoveTrees(HKEY root) {
  HRESULT result = S_OK;
  for (const wchar_t* tree : kTrees) {
    const LSTATUS status = ::RegDeleteTreeW(root, Expand(tree, std::wstring()).c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND && SUCCEEDED(result)) {
      result = HRESULT_FROM_WIN32(status);  // keep removing the rest, report the first failure
    }
  }
  return result;
}

}  // namespace

HRESULT RegisterServer(RegistrationScope scope, const std::wstring& module_path) {
  if (module_path.empty()) return E_UNEXPECTED;
  HKEY root = nullptr;
  HRESULT result = HRESULT_FROM_WIN32(::RegCreateKeyExW(ScopeRoot(scope), L"Software\\Classes", 0, nullptr, 0,
                                                        KEY_ALL_ACCESS, nullptr, &root, nullptr));
  if (FAILED(result)) return result;
  for (const RegistryEntry& entry : kEntries) {
    result = WriteEntry(root, entry, module_path);
    if (FAILED(result)) break;
  }
  if (FAILED(result)) RemoveTrees(root);  // leave no half registration behind
  ::RegCloseKey(root);
  return result;
}

HRESULT UnregisterServer(RegistrationScope scope) {
  HKEY root = nullptr;
  const LSTATUS status = ::RegOpenKeyExW(ScopeRoot(scope), L"Software\\Classes", 0, KEY_ALL_ACCESS, &root);
  if (status == ERROR_FILE_NOT_FOUND) return S_OK;
  if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  const HRESULT result = RemoveTrees(root);
  ::RegCloseKey(root);
  return result;
}

}  // namespace zav::win
