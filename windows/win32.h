// The Windows and COM headers as this face includes them: Unicode, lean, without the min/max
// macros, and without the CreateWindow macro that would rename the toolkit's member.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <olectl.h>

#undef CreateWindow
