// The host application's events (BeginQuit, SysVarChanged) delivered to a sink through the
// application's connection point. The event interface is found at run time: the connection
// point whose interface, in the application's own type library, has a member BeginQuit.
#pragma once

#include "host/cad_host.h"
#include "windows/win32.h"

namespace zav::win {

// Connects `sink` to the events of `application`; dropping the result disconnects. Throws
// HostError when the application offers no such events.
host::EventConnection ConnectApplicationEvents(IDispatch* application, host::ApplicationEvents& sink);

}  // namespace zav::win
