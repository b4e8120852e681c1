// The class objects of the DLL: one table of creatable classes, and the factory that
// DllGetClassObject hands out for each.
#pragma once

#include "windows/win32.h"

namespace zav::win {

// The class factory of `class_id`, answering `interface_id`; CLASS_E_CLASSNOTAVAILABLE for a
// class the DLL does not serve.
HRESULT GetClassFactory(REFCLSID class_id, REFIID interface_id, void** object);

}  // namespace zav::win
