// What a picture file is asked to be: its format, chosen by the file's extension, and its size and
// title. Plain C++, so that a program can check a picture's name before it loads the picture code.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zav::picture {

enum class PictureFormat { kPng, kSvg, kPdf };

// By the extension, any letter case: .png, .svg, .pdf; none for any other.
std::optional<PictureFormat> FormatOfPath(const std::filesystem::path& path);

struct PictureOptions {
  int pixels = 2000;   // longer side of the map in a PNG or SVG (the legend comes beside it);
                       // the PDF's page decides its own
  std::string title;   // shown in the legend and the PDF's properties
};

}  // namespace zav::picture
