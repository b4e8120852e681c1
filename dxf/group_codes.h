// What a DXF group code holds (text, a real, an integer of some width, a flag) and the checks
// and conversions of value texts: whether a value fits its code, the number it holds, and the
// text a changed number is written as.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zav::dxf {

enum class ValueKind : uint8_t { kText, kReal, kInt16, kInt32, kInt64, kBool };

inline constexpr int kLowestGroupCode = 0;
inline constexpr int kHighestGroupCode = 1071;

namespace detail {
extern const std::array<ValueKind, kHighestGroupCode + 1> kKindOfCode;
}

// The kind of the values of a group code in 0..1071; codes the format leaves unassigned hold text.
inline ValueKind KindOfCode(int code) {
  return code < kLowestGroupCode || code > kHighestGroupCode ? ValueKind::kText : detail::kKindOfCode[code];
}

// Whether a value text is a number of the code's kind: blanks and tabs around it are allowed;
// integers must lie in their width (16-bit ones also as unsigned, as some writers do). Texts
// always fit.
bool ValueFitsCode(int code, std::string_view value);

// The number a value holds, blanks and tabs around it ignored; none when it is not one.
std::optional<double> ParseReal(std::string_view value);
std::optional<int64_t> ParseInteger(std::string_view value);
// A hexadecimal handle ("2A", "2a"); none for an empty or non-hexadecimal text.
std::optional<uint64_t> ParseHandle(std::string_view value);

// The shortest text that reads back as the same double, always with a point or an exponent
// ("1.0", "0.001", "1e+20"), independent of the locale.
std::string RealText(double value);
// Upper-case hexadecimal without leading zeros, as handles are written.
std::string HandleText(uint64_t handle);

}  // namespace zav::dxf
