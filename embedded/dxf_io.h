// Opening a DXF file as a drawing of the embedded editor and saving it back. The drawing is
// built from the file's layers, blocks, entities and UCS records; saving writes the file as it
// was read plus what changed in the drawing since: attribute texts, copies of entities, UCS
// records, changed properties or geometry, and the handle seed. Everything else keeps its bytes.
// As in the drawing editor, the plain 2D polylines of drawings before R13 open as lightweight
// polylines; they and their copies are written as POLYLINE, VERTEX and SEQEND records.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dxf/document.h"
#include "embedded/drawing.h"

namespace zav::embedded {

class DxfFile {
 public:
  // Throws dxf::DxfError when the file cannot be read or is not a sound ASCII DXF drawing.
  static std::unique_ptr<DxfFile> Open(const std::filesystem::path& path);
  static std::unique_ptr<DxfFile> FromBytes(std::string_view bytes, std::string file_name);

  const std::shared_ptr<Drawing>& drawing() const { return drawing_; }
  const dxf::Document& document() const { return document_; }

  // The file's bytes with the drawing's changes since it was opened; the same changes always
  // give the same bytes, however often this is called. Throws zav::Error for a change that
  // cannot be written (the geometry of an entity kind kept only generically).
  std::string Bytes();
  void Write(const std::function<void(std::string_view)>& sink);
  // Writes those bytes to `path` atomically (dxf::DxfError when that fails; no file is left).
  void Save(const std::filesystem::path& path);

 private:
  explicit DxfFile(dxf::Document document);
  void ApplyChanges();

  dxf::Document document_;
  std::shared_ptr<Drawing> drawing_;
  std::unordered_map<std::string, dxf::GroupIndex> ucs_records_;  // by upper-case name
};

}  // namespace zav::embedded
