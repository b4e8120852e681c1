// Defines the GUID objects that the generated header declares.
#include "windows/win32.h"

#include <initguid.h>

#include "zav_parzello_idl.h"
