// VARIANTs and SAFEARRAYs at the automation boundary: an owning VARIANT, by-reference arguments
// for out parameters, the arrays the host takes (doubles for points and coordinates, 16-bit
// integers and variants for selection filters), and the conversion to and from zav::Value.
#pragma once

#include <cstdint>
#include <vector>

#include "common/value.h"
#include <wrl/client.h>

#include "windows/win32.h"

namespace zav::win {

// A VARIANT owned by this object, cleared when it goes.
class Variant {
 public:
  Variant() { ::VariantInit(&variant_); }
  ~Variant() { ::VariantClear(&variant_); }
  Variant(Variant&& other) noexcept;
  Variant& operator=(Variant&& other) noexcept;
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;

  static Variant Text(const std::string& utf8);
  static Variant Int16(int16_t value);
  static Variant Int32(int32_t value);
  static Variant Double(double value);
  static Variant Bool(bool value);
  static Variant Dispatch(IDispatch* object);  // adds a reference; null is Nothing
  static Variant Missing();                    // an optional argument left out
  // A by-reference argument to `target`, for a callee that writes into it. `target` must
  // outlive the call.
  static Variant ByRef(Variant& target);
  // A by-reference IDispatch* slot, for out parameters typed as objects.
  static Variant ByRefDispatch(IDispatch** slot);

  static Variant Doubles(const std::vector<double>& values);     // VT_ARRAY | VT_R8
  static Variant Int16s(const std::vector<int16_t>& values);     // VT_ARRAY | VT_I2
  static Variant Values(const std::vector<Value>& values);       // VT_ARRAY | VT_VARIANT

  VARIANT& operator*() { return variant_; }
  const VARIANT& operator*() const { return variant_; }
  VARIANT* operator->() { return &variant_; }
  const VARIANT* operator->() const { return &variant_; }

 private:
  VARIANT variant_;
};

// What a by-reference VARIANT (VT_BYREF | VT_VARIANT, at any depth) refers to; any other as it is.
const VARIANT& ReadThrough(const VARIANT& variant);
// An optional argument left out (see Variant::Missing), read through references.
bool IsMissing(const VARIANT& variant);

// The automation value as a zav::Value. By-reference values are read through; objects become
// automation objects over IDispatch; arrays of doubles become Doubles, other arrays Array.
// Throws HostError (type mismatch) for what has no Value form.
Value ToValue(const VARIANT& variant);
Variant FromValue(const Value& value);

// An array of numbers (any numeric element type, or variants holding numbers), one or two
// dimensions, as doubles; a two-dimensional one row after row. Throws HostError otherwise.
std::vector<double> ToDoubles(const VARIANT& variant);

// The object a VARIANT holds (VT_DISPATCH, or VT_UNKNOWN answering IDispatch); null for
// Nothing. Throws HostError for anything else.
Microsoft::WRL::ComPtr<IDispatch> ToDispatch(const VARIANT& variant);

}  // namespace zav::win
