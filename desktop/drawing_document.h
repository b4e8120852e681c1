// The drawing open in the desktop program: its DXF file read losslessly into the embedded
// editor, the file it belongs to, and whether it changed since it was read or saved. Saving
// writes the file as read plus the drawing's changes, through a temporary file renamed over the
// target, with the command's backup rule.
#pragma once

#include <filesystem>
#include <memory>

#include "embedded/drawing.h"

namespace zav::embedded {
class DxfFile;
}

namespace zav::desktop {

class DrawingDocument {
 public:
  // Throws dxf::DxfError (with the file and line) for a file that cannot be read or is no
  // drawing we accept.
  static std::unique_ptr<DrawingDocument> Open(const std::filesystem::path& path);
  ~DrawingDocument();

  const std::filesystem::path& Path() const { return path_; }
  const std::shared_ptr<embedded::Drawing>& Drawing() const;
  bool Modified() const { return modified_; }
  void MarkModified() { modified_ = true; }

  // Over its own file, as `parzello run --in-place` writes: the file being replaced stays
  // beside it as FILE.bak. Throws when that fails; the file is then as it was, and so is the document.
  void Save();
  // To another file, which becomes the document's file; as `parzello run -o` writes, without a
  // backup. The document's own file is saved as by Save.
  void SaveAs(const std::filesystem::path& path);
  // The bytes a save would write now.
  std::string Bytes();

 private:
  DrawingDocument(std::unique_ptr<embedded::DxfFile> file, std::filesystem::path path);

  std::unique_ptr<embedded::DxfFile> file_;
  std::filesystem::path path_;
  bool modified_ = false;
};

}  // namespace zav::desktop
