// Turns an area into attribute text ("F=123,46m²") and writes it into the tagged attributes of a
// block reference under the overwrite rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/cad_host.h"
#include "run/run_observer.h"
#include "run/run_parameters.h"

namespace zav {

// Prefix, the value with `decimals` places (at most 255) and `separator` in place of the decimal
// point, then suffix. No grouping, at least one digit before the separator, the separator also
// after 0 places; a value that rounds to zero has no minus sign. Whatever the locale.
// Fails for negative `decimals` and for a value that is not finite.
std::string FormatAreaValue(double value, int16_t decimals, std::string_view separator,
                            std::string_view prefix, std::string_view suffix);

// Writes the value, formatted with the parameters' decimal places, separator, prefix and suffix,
// into every attribute of the reference whose tag equals AttTagString without regard to case,
// when it is empty or OverWriteValues is set. A failing host call fails and leaves the remaining
// attributes of the reference alone.
void WriteValueToAttribute(host::BlockReference& reference, double value, const RunParameters& parameters,
                           RunObserver* observer = nullptr);

}  // namespace zav
