// The normal of an entity's object coordinate system in eight bytes: nearly every entity of a
// map has the default (0, 0, 1), which takes no more; any other normal is kept on the heap. For
// the records of which a map holds one per parcel, label and attribute.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

#include "host/cad_host.h"

namespace zav::embedded {

class OcsNormal {
 public:
  OcsNormal() = default;  // (0, 0, 1)
  OcsNormal(const host::Point3& normal) {  // NOLINT: stands for the normal
    // Only the default's very bits (not -0.0 for 0.0) go without a heap copy: a normal comes back
    // exactly as given.
    if (std::memcmp(&normal, &kDefault, sizeof normal) != 0) other_ = std::make_unique<host::Point3>(normal);
  }
  OcsNormal(double x, double y, double z) : OcsNormal(host::Point3{x, y, z}) {}
  OcsNormal(const OcsNormal& other) : other_(other.other_ ? std::make_unique<host::Point3>(*other.other_) : nullptr) {}
  OcsNormal(OcsNormal&&) noexcept = default;
  OcsNormal& operator=(const OcsNormal& other) {
    if (this != &other) other_ = other.other_ ? std::make_unique<host::Point3>(*other.other_) : nullptr;
    return *this;
  }
  OcsNormal& operator=(OcsNormal&&) noexcept = default;

  host::Point3 value() const { return other_ ? *other_ : kDefault; }
  operator host::Point3() const { return value(); }  // NOLINT: reads as the normal
  double operator[](std::size_t i) const { return value()[i]; }

  friend bool operator==(const OcsNormal& a, const OcsNormal& b) { return a.value() == b.value(); }

 private:
  static constexpr host::Point3 kDefault{0, 0, 1};
  std::unique_ptr<host::Point3> other_;  // null for the default
};

static_assert(sizeof(OcsNormal) == sizeof(void*));

}  // namespace zav::embedded
