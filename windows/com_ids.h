// The identifiers of the add-in's type library, class and interface, as the IDL states them.
#pragma once

#include "windows/win32.h"
#include "zav_parzello_idl.h"

namespace zav::win {

inline const GUID& kTypeLibraryId = LIBID_ZAV_Parzello_17_00;
inline const GUID& kClassId = CLSID_Application;
inline const GUID& kInterfaceId = IID__Application;

}  // namespace zav::win
