// The drawing editor's objects as the system sees them (host/cad_host.h), over the host's
// IDispatch objects by member name. Entities are typed by their ObjectName, so that the
// system's type tests (dynamic casts) answer as the host's interfaces would.
#pragma once

#include <memory>

#include "host/cad_host.h"
#include "windows/win32.h"

namespace zav::win {

// The host application behind `application` (held with a reference of its own).
std::shared_ptr<host::HostApplication> MakeDispatchApplication(IDispatch* application);

// The entity behind `object`, typed by its ObjectName; null for a null object.
std::shared_ptr<host::Entity> MakeDispatchEntity(IDispatch* object);

}  // namespace zav::win
