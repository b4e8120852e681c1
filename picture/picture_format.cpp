/*
 * Finds a picture's format by comparing the path's upper-cased extension, dot included, so
 * "map.Png" gives kPng and a name without an extension gives none.
 */
#include "picture/picture_format.h"

#include "common/text.h"

namespace zav::picture {

std::optional<PictureFormat> FormatOfPath(const std::filesystem::path& path) {
  const std::string extension = ToUpper(path.extension().string());
  if (extension == ".PNG") return PictureFormat::kPng;
  if (extension == ".SVG") return PictureFormat::kSvg;
  if (extension == ".PDF") return PictureFormat::kPdf;
  return std::nullopt;
}

}  // namespace zav::picture
