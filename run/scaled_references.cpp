#include "run/scaled_references.h"

#include <bit>
#include <cstdint>

namespace zav {

void ScaledReferences::Add(std::shared_ptr<host::BlockReference> reference, const host::Point3& base) {
  // By its bits: -0 and NaN are kept as they are.
  if (std::bit_cast<uint64_t>(base[2]) != 0) heights_.emplace_back(references_.size(), base[2]);
  references_.push_back({std::move(reference), base[0], base[1]});
}

}  // namespace zav
