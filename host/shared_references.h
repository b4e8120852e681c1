// The references to the host that the whole component shares: set by the command entry,
// refreshed by START, released when the dialog's close button hides it or a command ends
// with no dialog held.
#pragma once

#include <memory>

#include "host/cad_host.h"

namespace zav {

extern std::shared_ptr<host::HostApplication> CurrentApplication;
extern std::shared_ptr<host::HostDocument> CurrentDocument;

}  // namespace zav
