#include "windows/variant.h"

#include <new>
#include <string>
#include <utility>

#include "common/errors.h"
#include "windows/dispatch_object.h"
#include "windows/wide_text.h"

namespace zav::win {
namespace {

using Microsoft::WRL::ComPtr;

[[noreturn]] void TypeMismatch(const std::string& what) {
  throw HostError(host_error::kTypeMismatch, "automation value: " + what);
}

void Check(HRESULT result, const char* what) {
  if (FAILED(result)) throw HostError(static_cast<int32_t>(result), std::string("automation value: ") + what);
}

// A VARIANT of `type`, its value written by `set`.
template <class Set>
Variant Typed(VARTYPE type, Set&& set) {
  Variant variant;
  variant->vt = type;
  set(*variant);
  return variant;
}

// A one-dimensional SAFEARRAY of `count` elements of `type`, owned by the returned VARIANT.
template <class Element, class Fill>
Variant MakeArray(VARTYPE type, size_t count, Fill&& fill) {
  // The array's lower bound is 0, and a count of 0 gives a valid array without elements, which
  // skips the filling below.
  SAFEARRAY* array = ::SafeArrayCreateVector(type, 0, static_cast<ULONG>(count));
  if (array == nullptr) throw std::bad_alloc();
  // The VARIANT owns the array from here on.
  Variant variant = Typed(static_cast<VARTYPE>(VT_ARRAY | type), [&](VARIANT& v) { v.parray = array; });
  if (count != 0) {
    void* data = nullptr;
    Check(::SafeArrayAccessData(array, &data), "array access");
    Element* elements = static_cast<Element*>(data);
    // `fill` must not throw: the array would stay locked, and a locked array cannot be destroyed.
    // The callers in this file only assign numbers or move finished VARIANTs.
    for (size_t i = 0; i < count; ++i) fill(elements[i], i);
    ::SafeArrayUnaccessData(array);
  }
  return variant;
}

// Indices of every element of a one- or two-dimensional array, the last dimension fastest.
template <class Visit>
void ForEachElement(SAFEARRAY* array, Visit&& visit) {
  const UINT dimensions = ::SafeArrayGetDim(array);
  if (dimensions == 0 || dimensions > 2) TypeMismatch("an array of more than two dimensions");
  LONG lower[2] = {0, 0};
  LONG upper[2] = {0, 0};
  for (UINT d = 0; d < dimensions; ++d) {
    // The API counts dimensions from 1, while the local bounds count from 0.
    Check(::SafeArrayGetLBound(array, d + 1, &lower[d]), "array bounds");
    Check(::SafeArrayGetUBound(array, d + 1, &upper[d]), "array bounds");
  }
  if (dimensions == 1) {
    for (LONG i = lower[0]; i <= upper[0]; ++i) {
      LONG index[1] = {i};
      visit(index);
    }
    return;
  }
  // Bounds 0 to 1 and 1 to 2 give (0,1), (0,2), (1,1), (1,2). Where an upper bound lies below its
  // lower bound, as in an empty array, nothing is visited.
  for (LONG row = lower[0]; row <= upper[0]; ++row) {
    for (LONG column = lower[1]; column <= upper[1]; ++column) {
      LONG index[2] = {row, column};
      visit(index);
    }
  }
}

// One element of the array as a VARIANT of its own.
Variant ElementAt(SAFEARRAY* array, VARTYPE element_type, LONG* index) {
  Variant element;
  if (element_type == VT_VARIANT) {
    // Copies the element with everything it holds, so the result does not depend on the array
    // afterwards.
    Check(::SafeArrayGetElement(array, index, &*element), "array element");
    return element;
  }
  if (element_type == VT_BSTR || element_type == VT_DISPATCH || element_type == VT_UNKNOWN) {
    void* slot = nullptr;  // the element as a pointer; SafeArrayGetElement hands over a copy
    Check(::SafeArrayGetElement(array, index, &slot), "array element");
    // The type is set only after the call succeeded, so a failed read leaves the VARIANT empty
    // instead of typed with no valid pointer. byref shares its storage with the string and object
    // pointers.
    element->vt = element_type;
    element->byref = slot;
    return element;
  }
  if (element_type == VT_DECIMAL) {  // fills the whole VARIANT, the type field included
    Check(::SafeArrayGetElement(array, index, &element->decVal), "array element");
    // A DECIMAL covers the bytes of the type field, so the type has to be written after the value.
    element->vt = VT_DECIMAL;
    return element;
  }
  switch (element_type) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT:
    case VT_UINT: case VT_I8: case VT_UI8: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BOOL: case VT_ERROR:
      // At most eight bytes: they go straight into the VARIANT's value.
      Check(::SafeArrayGetElement(array, index, &element->llVal), "array element");
      element->vt = element_type;
      return element;
    default:
      TypeMismatch("an array of an unsupported element type");
  }
}

VARTYPE ElementType(SAFEARRAY* array) {
  VARTYPE type = VT_EMPTY;
  Check(::SafeArrayGetVartype(array, &type), "array element type");
  return type;
}

// Uses automation's own conversion: an empty value becomes 0, True becomes -1, and text is read by
// the user's regional settings. Whatever cannot be converted, such as Null or the text "abc", is a
// type mismatch. The source is only read, despite the const_cast.
double NumberOf(const VARIANT& variant) {
  Variant converted;
  if (FAILED(::VariantChangeType(&*converted, const_cast<VARIANT*>(&variant), 0, VT_R8))) TypeMismatch("a number was expected");
  return converted->dblVal;
}

}  // namespace

// The bits are taken over and the source is reset without being cleared. Clearing it would release
// the string, array or object that now belongs to this VARIANT.
Variant::Variant(Variant&& other) noexcept {
  variant_ = other.variant_;
  ::VariantInit(&other.variant_);
}

Variant& Variant::operator=(Variant&& other) noexcept {
  // Without this test, moving a value onto itself would clear it first and then take over what was
  // just released.
  if (this != &other) {
    ::VariantClear(&variant_);
    variant_ = other.variant_;
    ::VariantInit(&other.variant_);
  }
  return *this;
}

Variant Variant::Text(const std::string& utf8) {
  Bstr text(utf8);
  return Typed(VT_BSTR, [&](VARIANT& v) { v.bstrVal = text.Release(); });
}

Variant Variant::Int16(int16_t value) { return Typed(VT_I2, [&](VARIANT& v) { v.iVal = value; }); }
Variant Variant::Int32(int32_t value) { return Typed(VT_I4, [&](VARIANT& v) { v.lVal = value; }); }
Variant Variant::Double(double value) { return Typed(VT_R8, [&](VARIANT& v) { v.dblVal = value; }); }

Variant Variant::Bool(bool value) {
  // Automation's True is -1, with all bits set, and not 1.
  return Typed(VT_BOOL, [&](VARIANT& v) { v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; });
}

// The VARIANT gets a reference of its own and the caller keeps theirs. A null object gives a
// VT_DISPATCH with a null pointer, not an empty VARIANT.
Variant Variant::Dispatch(IDispatch* object) {
  if (object != nullptr) object->AddRef();
  return Typed(VT_DISPATCH, [&](VARIANT& v) { v.pdispVal = object; });
}

// Automation's mark for an optional argument that was left out; IsMissing recognises it.
Variant Variant::Missing() {
  return Typed(VT_ERROR, [](VARIANT& v) { v.scode = DISP_E_PARAMNOTFOUND; });
}

// Holds only the address of the target's VARIANT, so `target` must outlive the result. What the
// called side writes through it appears in `target`.
Variant Variant::ByRef(Variant& target) {
  return Typed(VT_BYREF | VT_VARIANT, [&](VARIANT& v) { v.pvarVal = &*target; });
}

// Refers to the caller's pointer without adding a reference; `slot` must stay valid as long as the
// result is used.
Variant Variant::ByRefDispatch(IDispatch** slot) {
  return Typed(VT_BYREF | VT_DISPATCH, [&](VARIANT& v) { v.ppdispVal = slot; });
}

Variant Variant::Doubles(const std::vector<double>& values) {
  return MakeArray<double>(VT_R8, values.size(), [&](double& element, size_t i) { element = values[i]; });
}

Variant Variant::Int16s(const std::vector<int16_t>& values) {
  return MakeArray<SHORT>(VT_I2, values.size(), [&](SHORT& element, size_t i) { element = values[i]; });
}

Variant Variant::Values(const std::vector<Value>& values) {
  // Convert first: a value that cannot be converted fails before anything is allocated.
  std::vector<Variant> converted;
  // Room for all the elements is reserved at once, so the vector does not move them while it
  // grows.
  converted.reserve(values.size());
  for (const Value& value : values) converted.push_back(FromValue(value));
  return MakeArray<VARIANT>(VT_VARIANT, values.size(), [&](VARIANT& element, size_t i) {
    // A plain copy of the bits, which cannot fail while the array is locked. The source is then
    // reset so that each value has one owner.
    element = *converted[i];
    ::VariantInit(&*converted[i]);  // ownership moves into the array
  });
}

// Follows a chain of references to its end. Other by-reference types, such as VT_BYREF | VT_I2,
// come back unchanged and are left to the caller. The result refers to existing storage and is
// valid only as long as that is.
const VARIANT& ReadThrough(const VARIANT& variant) {
  if (variant.vt == (VT_BYREF | VT_VARIANT) && variant.pvarVal != nullptr) return ReadThrough(*variant.pvarVal);
  return variant;
}

bool IsMissing(const VARIANT& variant) {
  const VARIANT& value = ReadThrough(variant);
  return value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND;
}

Value ToValue(const VARIANT& original) {
  const VARIANT& variant = ReadThrough(original);
  // A reference to a typed value is copied into a plain VARIANT first. The copy no longer has
  // VT_BYREF set, so the second call goes on to the cases below.
  if (variant.vt & VT_BYREF) {
    Variant copy;
    Check(::VariantCopyInd(&*copy, const_cast<VARIANT*>(&variant)), "by-reference value");
    return ToValue(*copy);
  }
  if (variant.vt & VT_ARRAY) {
    SAFEARRAY* array = variant.parray;
    if (array == nullptr) return Value(Value::Array{});
    const VARTYPE type = ElementType(array);
    // Floating-point arrays become a flat list of doubles. Other arrays keep a Value per element,
    // which may itself be an array. In both cases two dimensions are joined row by row, and the
    // bounds are lost.
    if (type == VT_R8 || type == VT_R4) return Value(ToDoubles(variant));
    Value::Array values;
    ForEachElement(array, [&](LONG* index) { values.push_back(ToValue(*ElementAt(array, type, index))); });
    return Value(std::move(values));
  }
  switch (variant.vt) {
    case VT_EMPTY:
    case VT_NULL:
    // An argument that was left out is an error value too and becomes empty here, so a caller that
    // must tell the two apart has to ask IsMissing beforehand.
    case VT_ERROR:
      return Value();
    case VT_BOOL:
      return Value(variant.boolVal != VARIANT_FALSE);
    case VT_I1:
      return Value(static_cast<int16_t>(variant.cVal));
    // A byte reaches 255 and fits into 16 signed bits. An unsigned 16-bit value reaches 65535 and
    // does not, so it becomes an int32_t below.
    case VT_UI1:
      return Value(static_cast<int16_t>(variant.bVal));
    case VT_I2:
      return Value(static_cast<int16_t>(variant.iVal));
    case VT_UI2:
      return Value(static_cast<int32_t>(variant.uiVal));
    case VT_I4:
    case VT_INT:
      return Value(static_cast<int32_t>(variant.lVal));
    case VT_BSTR:
      return Value(BstrToUtf8(variant.bstrVal));
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      ComPtr<IDispatch> object = ToDispatch(variant);
      // A null object pointer becomes an empty Value, not an object without content.
      if (!object) return Value();
      return Value(Value::Object(std::make_shared<DispatchObject>(object.Get())));
    }
    default:  // wider integers, currency, dates, decimals: as numbers
      // The result is a double, so 64-bit integers beyond 2^53 can lose their last digits.
      return Value(NumberOf(variant));
  }
}

// The visitor has one overload for each kind of content. Types that ToValue widened do not return
// to their origin: a byte 5 read as a VT_UI1 goes out as a VT_I2.
Variant FromValue(const Value& value) {
  struct Convert {
    Variant operator()(std::monostate) const { return Variant(); }
    Variant operator()(bool b) const { return Variant::Bool(b); }
    Variant operator()(int16_t i) const { return Variant::Int16(i); }
    Variant operator()(int32_t i) const { return Variant::Int32(i); }
    Variant operator()(double d) const { return Variant::Double(d); }
    Variant operator()(const std::string& s) const { return Variant::Text(s); }
    Variant operator()(const Value::Doubles& d) const { return Variant::Doubles(d); }
    Variant operator()(const Value::Array& a) const { return Variant::Values(a); }
    Variant operator()(const Value::Object& o) const {
      if (!o) return Variant::Dispatch(nullptr);
      // Only a DispatchObject has an IDispatch to hand out; any other object cannot leave as an
      // automation value.
      auto* dispatch = dynamic_cast<DispatchObject*>(o.get());
      if (dispatch == nullptr) TypeMismatch("an object that is not an automation object");
      return Variant::Dispatch(dispatch->Get());
    }
  };
  return std::visit(Convert{}, value.Data());
}

std::vector<double> ToDoubles(const VARIANT& original) {
  const VARIANT& variant = ReadThrough(original);
  if (!(variant.vt & VT_ARRAY)) TypeMismatch("an array of numbers was expected");
  // An array passed by reference is read where it lies, without a copy. A null array, direct or
  // behind the reference, counts as an empty list.
  SAFEARRAY* array = (variant.vt & VT_BYREF) ? (variant.pparray ? *variant.pparray : nullptr) : variant.parray;
  std::vector<double> numbers;
  if (array == nullptr) return numbers;
  const VARTYPE type = ElementType(array);
  if (type == VT_R8 && ::SafeArrayGetDim(array) == 1) {  // the common case, copied at once
    LONG lower = 0;
    LONG upper = -1;
    Check(::SafeArrayGetLBound(array, 1, &lower), "array bounds");
    Check(::SafeArrayGetUBound(array, 1, &upper), "array bounds");
    if (upper < lower) return numbers;
    void* data = nullptr;
    Check(::SafeArrayAccessData(array, &data), "array access");
    const double* elements = static_cast<const double*>(data);
    // Both bounds are inclusive: an array from 1 to 3 has 3 - 1 + 1 = 3 elements. The data pointer
    // refers to the first element, whatever the lower bound is.
    numbers.assign(elements, elements + (upper - lower + 1));
    ::SafeArrayUnaccessData(array);
    return numbers;
  }
  // Other element types and two-dimensional arrays are converted one element at a time, and the
  // first one that is not a number ends the call with a type mismatch.
  ForEachElement(array, [&](LONG* index) { numbers.push_back(NumberOf(*ElementAt(array, type, index))); });
  return numbers;
}

// Returns a counted reference, or null when the VARIANT is empty, Null or holds a null pointer.
// Callers have to expect null; anything that is not an object throws.
ComPtr<IDispatch> ToDispatch(const VARIANT& original) {
  const VARIANT& variant = ReadThrough(original);
  ComPtr<IDispatch> object;
  if (variant.vt == VT_DISPATCH) {
    object = variant.pdispVal;
  } else if (variant.vt == (VT_BYREF | VT_DISPATCH)) {
    if (variant.ppdispVal != nullptr) object = *variant.ppdispVal;
  } else if (variant.vt == VT_UNKNOWN || variant.vt == (VT_BYREF | VT_UNKNOWN)) {
    IUnknown* unknown = variant.vt == VT_UNKNOWN ? variant.punkVal : (variant.ppunkVal ? *variant.ppunkVal : nullptr);
    // An object known only as IUnknown is asked for IDispatch, and the reference this returns is
    // the one `object` keeps.
    if (unknown != nullptr && FAILED(unknown->QueryInterface(IID_PPV_ARGS(&object)))) {
      TypeMismatch("an object without automation");
    }
  } else if (variant.vt != VT_EMPTY && variant.vt != VT_NULL) {
    TypeMismatch("an object was expected");
  }
  return object;
}

}  // namespace zav::win
