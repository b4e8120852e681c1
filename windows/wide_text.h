// Text across the platform boundary: UTF-8 inside the system, UTF-16 in the Windows APIs and in
// automation strings (BSTR). Invalid input is replaced, never a failure.
#pragma once

#include <string>
#include <string_view>

#include "windows/win32.h"

namespace zav::win {

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// A BSTR owned by this object: freed when it goes, handed over with Release().
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::string_view utf8);
  ~Bstr() { ::SysFreeString(bstr_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;

  BSTR Get() const { return bstr_; }
  BSTR* Out() { return &bstr_; }  // for a callee that fills it; must be empty before
  BSTR Release();

 private:
  BSTR bstr_ = nullptr;
};

// A BSTR read as UTF-8 (a null BSTR is the empty text, as automation defines it).
std::string BstrToUtf8(BSTR text);

}  // namespace zav::win
