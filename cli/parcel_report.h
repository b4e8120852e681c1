// What `parzello run` says about each parcel: the list of parcels as CSV (csv.h), and the
// warnings that name what the run left out, with their counts.
#pragma once

#include <string>
#include <vector>

#include "cli/csv.h"

#include "parcels/parcel_list.h"
#include "run/run_parameters.h"

namespace zav::cli {

// A header row, one row per object on the outline layer, one per label inside no outline.
std::string ParcelsCsv(const parcels::ParcelList& list, const CsvDialect& dialect = kCsvRfc4180);

// One "warning: ..." line per kind of thing left out, with the count and the first handles;
// none when nothing was left out.
std::vector<std::string> LeftOutWarnings(const parcels::ParcelList& list, const RunParameters& parameters);

}  // namespace zav::cli
