// A DXF file opened into the embedded drawing editor, and written back with only what was changed
// in the drawing since: the bytes of everything else stay as they were read.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "embedded/drawing.h"

namespace zav::cli {

class DrawingFile {
 public:
  // Throws dxf::DxfError for a file that cannot be read or is no drawing we accept.
  static DrawingFile Open(const std::filesystem::path& path);
  DrawingFile(DrawingFile&&) noexcept;
  DrawingFile& operator=(DrawingFile&&) noexcept;
  ~DrawingFile();

  const std::shared_ptr<embedded::Drawing>& Drawing() const;
  std::string Version() const;       // $ACADVER and its release: "AC1032 (R2018)"
  std::string EncodingName() const;  // "UTF-8", "ANSI_1252", ...
  std::uintmax_t SizeRead() const;   // bytes
  // $INSUNITS: the length unit the drawing names (0 unitless, 4 mm, 6 m, ...); none without one.
  std::optional<int> Insunits() const;

  // Writes the drawing to `path` through a temporary file beside it, renamed over `path` once
  // complete. After a failure (thrown on) no part of the output exists and `path` is as it was.
  void Save(const std::filesystem::path& path) const;

 private:
  struct Impl;
  explicit DrawingFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zav::cli
