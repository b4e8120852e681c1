/*
 * Supplies the version data built into the component and formats a version as text.
 */
#include "dialog/version_info.h"

#include <cstdio>

namespace zav {

const VersionInfo& ComponentVersion() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const VersionInfo version{"ZAV_Parzello_17_00", ZAV_VERSION_MAJOR, ZAV_VERSION_MINOR, ZAV_VERSION_PATCH,
                                   "Copyright \xC2\xA9 ZAV. Alle Rechte vorbehalten."};
  return version;
}

std::string VersionText(const VersionInfo& version) {
  // Three 32-bit numbers with signs, two dots and the terminator need at most 36 bytes, so nothing
  // is cut off.
  char text[48];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", version.Major, version.Minor, version.Revision);
  return text;
}

}  // namespace zav
