#include "desktop/drawing_document.h"

#include "cli/output_target.h"
#include "embedded/dxf_io.h"

namespace zav::desktop {

DrawingDocument::DrawingDocument(std::unique_ptr<embedded::DxfFile> file, std::filesystem::path path)
    : file_(std::move(file)), path_(std::move(path)) {}

DrawingDocument::~DrawingDocument() = default;

std::unique_ptr<DrawingDocument> DrawingDocument::Open(const std::filesystem::path& path) {
  return std::unique_ptr<DrawingDocument>(new DrawingDocument(embedded::DxfFile::Open(path), path));
}

const std::shared_ptr<embedded::Drawing>& DrawingDocument::Drawing() const { return file_->drawing(); }

std::string DrawingDocument::Bytes() { return file_->Bytes(); }

void DrawingDocument::Save() {
  // The same target and backup as the command's --in-place; the backup is made first, so it
  // exists whenever the file has been replaced.
  auto plan = cli::PlanOutput(path_, std::nullopt, true);
  const cli::OutputTarget& target = std::get<cli::OutputTarget>(plan);
  if (target.backup && std::filesystem::exists(path_)) cli::KeepBackup(path_, *target.backup);
  file_->Save(target.path);
  modified_ = false;
}

void DrawingDocument::SaveAs(const std::filesystem::path& path) {
  if (cli::SameFile(path, path_)) return Save();
  file_->Save(path);
  path_ = path;
  modified_ = false;
}

}  // namespace zav::desktop
