/*
 * Turns colour indices and parcel statuses into RGB values. IndexColor handles the low indices by
 * hand, for contrast on white, and passes 10 to 249 to WheelColor, which computes them. Greyed
 * pales any colour, and StatusColor is a plain lookup; nothing here keeps state.
 */
#include "picture/colors.h"

#include <algorithm>
#include <array>

namespace zav::picture {
namespace {

// Indices 10 to 249 run through 24 hues in steps of 15 degrees, ten shades each: even ones
// full, odd ones half saturated, at five brightnesses; 250 to 255 are greys.
QColor WheelColor(int32_t index) {
  // The integer division must come before the multiplication, since it drops the shade digit.
  // Index 35 gives 25 / 10 * 15 = 30 degrees and shade 5, hence brightness 0.5 at half saturation.
  const int hue = (index - 10) / 10 * 15;
  const int shade = (index - 10) % 10;
  static constexpr std::array<double, 5> kValue{1.0, 0.65, 0.5, 0.3, 0.15};
  const double value = kValue[static_cast<std::size_t>(shade / 2)];
  const double saturation = shade % 2 == 0 ? 1.0 : 0.5;
  return QColor::fromHsvF(static_cast<float>(hue / 360.0), static_cast<float>(saturation),
                          static_cast<float>(value));
}

}  // namespace

QColor IndexColor(int32_t index) {
  switch (index) {
    case 1: return {255, 0, 0};
    case 2: return {220, 200, 0};  // yellow, darker to show on white
    case 3: return {0, 180, 0};
    case 4: return {0, 180, 200};
    case 5: return {0, 0, 255};
    case 6: return {220, 0, 220};
    case 8: return {128, 128, 128};
    case 9: return {192, 192, 192};
    default: break;
  }
  if (index >= 10 && index <= 249) return WheelColor(index);
  if (index >= 250 && index <= 255) {
    static constexpr std::array<int, 6> kGrey{51, 80, 105, 130, 190, 230};
    const int g = kGrey[static_cast<std::size_t>(index - 250)];
    return {g, g, g};
  }
  return {0, 0, 0};
}

QColor Greyed(const QColor& color) {
  // Weights 205 twice against the channel once, so 0 becomes 136 and 255 becomes 221; the results
  // stay within 0 to 255.
  auto mix = [](int c) { return (c + 2 * 205) / 3; };
  return {mix(color.red()), mix(color.green()), mix(color.blue())};
}

QColor StatusColor(parcels::ParcelStatus status) {
  using parcels::ParcelStatus;
  // Without a default, compilers that check enum switches can report a status that has no colour
  // yet.
  switch (status) {
    case ParcelStatus::kWritten: return {0, 150, 40};
    case ParcelStatus::kKept: return {0, 110, 220};
    case ParcelStatus::kNoLabel: return {240, 140, 0};
    case ParcelStatus::kNoAttribute: return {190, 150, 0};
    case ParcelStatus::kNotLwPolyline:
    case ParcelStatus::kFewerThanThreePoints:
    case ParcelStatus::kSegmentationFailed: return {200, 0, 200};
    case ParcelStatus::kSelfIntersecting: return {120, 0, 160};
  }
  return {0, 0, 0};
}

}  // namespace zav::picture
