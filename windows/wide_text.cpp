/*
 * Converts text between UTF-8 and UTF-16 and makes automation strings from it. Both converters
 * call the Windows function twice, first to measure and then to fill a buffer of exactly that
 * size, and the BSTR code is built on them.
 */
#include "windows/wide_text.h"

#include <limits>
#include <new>

namespace zav::win {

std::wstring Utf8ToWide(std::string_view text) {
  if (text.empty()) return {};
  // The API takes its length as an int, so a longer text has to stop before the cast below.
  if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) throw std::bad_alloc();
  const int size = static_cast<int>(text.size());
  const int wide_size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(wide_size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), wide_size);
  return wide;
}

std::string WideToUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) throw std::bad_alloc();
  const int size = static_cast<int>(text.size());
  const int utf8_size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(utf8_size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), utf8_size, nullptr, nullptr);
  return utf8;
}

Bstr::Bstr(std::string_view utf8) {
  const std::wstring wide = Utf8ToWide(utf8);
  // The explicit length keeps embedded NULs, and an empty text still gives a non-null BSTR.
  bstr_ = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (bstr_ == nullptr) throw std::bad_alloc();
}

BSTR Bstr::Release() {
  BSTR handed = bstr_;
  bstr_ = nullptr;
  return handed;
}

std::string BstrToUtf8(BSTR text) {
  if (text == nullptr) return {};
  return WideToUtf8(std::wstring_view(text, ::SysStringLen(text)));
}

}  // namespace zav::win
