/*
 * Reads and writes single string values below the current user's hive, converting between the
 * callers' UTF-8 and the registry's UTF-16. Reading and writing build the key path through the
 * same helper, so a saved value is found again under the same three names. A failed registry read
 * ends in the caller's fallback, whereas a failed write throws an Error with the system's message.
 */
#include "windows/registry_settings_store.h"

#include <string_view>

#include "common/errors.h"
#include "windows/wide_text.h"
#include "windows/win32.h"

namespace zav::win {
namespace {

constexpr std::wstring_view kSettingsRoot = L"Software\\VB and VBA Program Settings\\";

// The names are joined unescaped, so a backslash inside one leads to a deeper key.
std::wstring SectionPath(const std::string& application, const std::string& section) {
  return std::wstring(kSettingsRoot) + Utf8ToWide(application) + L"\\" + Utf8ToWide(section);
}

// The system's message for a registry status, in UTF-8.
std::string StatusText(LSTATUS status) {
  // Stays null when no message is found; LocalFree accepts null, so both outcomes share one
  // release.
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(status), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length ? std::wstring(text, length) : L"error " + std::to_wstring(status);
  ::LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
  return WideToUtf8(message);
}

}  // namespace

std::string RegistrySettingsStore::GetSetting(const std::string& application, const std::string& section,
                                              const std::string& key, const std::string& fallback) {
  const std::wstring path = SectionPath(application, section);
  const std::wstring name = Utf8ToWide(key);
  DWORD type = 0;
  DWORD size = 0;
  // Without a buffer the call just reports the size in bytes; the type filter makes a non-string
  // value fail here.
  if (::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_SZ, &type, nullptr, &size) !=
      ERROR_SUCCESS) {
    return fallback;
  }
  // The value may change between the two calls: read again until it fits.
  std::wstring text;
  LSTATUS status = ERROR_MORE_DATA;
  while (status == ERROR_MORE_DATA) {
    // The extra character keeps the buffer non-empty: 10 reported bytes give 6 characters, so 12
    // bytes are offered.
    text.resize(size / sizeof(wchar_t) + 1);
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    status = ::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_SZ, &type, text.data(), &size);
  }
  if (status != ERROR_SUCCESS) return fallback;
  text.resize(size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return WideToUtf8(text);
}

void RegistrySettingsStore::SaveSetting(const std::string& application, const std::string& section,
                                        const std::string& key, const std::string& value) {
  const std::wstring path = SectionPath(application, section);
  const std::wstring name = Utf8ToWide(key);
  const std::wstring text = Utf8ToWide(value);
  HKEY handle = nullptr;
  LSTATUS status =
      ::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr);
  if (status == ERROR_SUCCESS) {
    // The byte count includes the terminating null: "GEBAEUDE" is written as 18 bytes.
    status = ::RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(handle);
  }
  if (status != ERROR_SUCCESS) {
    throw Error("settings: cannot write " + key + " under " + application + "\\" + section + ": " +
                StatusText(status));
  }
}

}  // namespace zav::win
