// The component's version information: product name, version and rights notice, as the
// dialog's caption and status bar show them and the settings store files them.
#pragma once

#include <cstdint>
#include <string>

namespace zav {

struct VersionInfo {
  std::string ProductName;
  int32_t Major = 0;
  int32_t Minor = 0;
  int32_t Revision = 0;
  std::string LegalCopyright;
};

// This build's version information (the version is the project's).
const VersionInfo& ComponentVersion();

// Major and minor with two digits, revision with four: 2.1.12 reads "02.01.0012".
std::string VersionText(const VersionInfo& version);

}  // namespace zav
