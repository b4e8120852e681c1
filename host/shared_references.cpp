/*
 * Defines the two shared host references, both null until assigned.
 */
#include "host/shared_references.h"

namespace zav {

std::shared_ptr<host::HostApplication> CurrentApplication;
std::shared_ptr<host::HostDocument> CurrentDocument;

}  // namespace zav
