// The creatable COM class Application: the dual interface _Application over the system's
// command entry. Each instance owns the dialog toolkit and the settings store its dialog uses.
#pragma once

#include "windows/win32.h"

namespace zav::win {

// A new Application answering `interface_id`, for the class factory.
HRESULT CreateApplicationObject(REFIID interface_id, void** object);

}  // namespace zav::win
