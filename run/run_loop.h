// The run over the outlines: for every lightweight polyline on the outline layer, its area less
// the deductions wholly inside it, written into the tagged attribute of every label block inside
// it. Reports nothing and lets no failure out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/cad_host.h"
#include "run/run_choices.h"
#include "run/run_observer.h"
#include "run/run_parameters.h"
#include "run/scaled_references.h"

namespace zav {

// One whole run on `document`; segmented outlines are computed by the Visual LISP of
// `application`. Failures only leave work undone; a failure that leaves an outline's value or
// its labels in doubt writes nothing for that outline. `choices` default to the dialog's run.
void ProcessOutlines(host::HostDocument& document, const std::shared_ptr<host::HostApplication>& application,
                     const RunParameters& parameters, RunObserver* observer = nullptr,
                     const RunChoices& choices = {});

// Adds a UCS equal to the world system under `name` to the document's collection. Fails on a
// failing host call.
std::shared_ptr<host::Ucs> CreateTempUCS(host::HostDocument& document, const std::string& name);

// Scales every block reference of the set about its insertion point, in index order; failing
// members are skipped, other objects ignored. Returns the references that were scaled.
ScaledReferences ScaleBlocks(host::SelectionSet& set, double factor);

// Scales the references again about the same base points, so that exactly the references that
// were shrunk get their size back; failing ones are skipped.
void ScaleBlocks(const ScaledReferences& references, double factor);

}  // namespace zav
