// The version information of a module, as the tests read it back from the file.
#pragma once

#include <string>

namespace zav::win::testing {

// A string of the German (0407, Unicode) block of the version resource of the module at
// `path`, such as L"ProductVersion"; empty when the file or the string has none.
std::wstring VersionString(const std::wstring& path, const wchar_t* name);

}  // namespace zav::win::testing
