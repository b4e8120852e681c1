// The block references a run shrank and the base points they were shrunk about, to give each its
// size back about the same point. A map holds one per label, nearly all in the plane: a base's
// height is kept apart and only where it is not +0, so that a reference takes 32 bytes, not 40.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "host/cad_host.h"

namespace zav {

class ScaledReferences {
 public:
  void Reserve(std::size_t count) { references_.reserve(count); }
  void Add(std::shared_ptr<host::BlockReference> reference, const host::Point3& base);
  std::size_t size() const { return references_.size(); }
  // Lets go of the references and their storage.
  void Clear() { *this = ScaledReferences(); }

  // Calls `visit(reference, base)` for each, in the order added, with the base as it was added.
  template <class Visit>
  void ForEach(Visit visit) const {
    auto height = heights_.begin();
    for (std::size_t i = 0; i < references_.size(); ++i) {
      const Scaled& s = references_[i];
      host::Point3 base{s.x, s.y, 0.0};
      if (height != heights_.end() && height->first == i) base[2] = (height++)->second;
      visit(*s.reference, base);
    }
  }

 private:
  struct Scaled {
    std::shared_ptr<host::BlockReference> reference;
    double x, y;
  };
  std::vector<Scaled> references_;
  std::vector<std::pair<std::size_t, double>> heights_;  // by position, ascending: z other than +0
};

}  // namespace zav
