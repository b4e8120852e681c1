/*
 * Wraps an embedded::DxfFile and answers questions about it from its document, such as version,
 * encoding and length unit. Open fills an Impl completely before a DrawingFile exists around it,
 * and the other methods use impl_ without checking it. A moved-from object holds none, so it may
 * only be destroyed or assigned to.
 */
#include "cli/drawing_file.h"

#include <array>
#include <charconv>
#include <utility>

#include "common/text.h"
#include "embedded/dxf_io.h"

namespace zav::cli {
namespace {

// Searched from front to back by number, so the order has no effect; a release not listed here
// makes Version return the bare $ACADVER.
constexpr std::array<std::pair<int, const char*>, 12> kReleaseNames{{
    {1006, "R10"}, {1009, "R12"}, {1012, "R13"}, {1014, "R14"}, {1015, "R2000"}, {1018, "R2004"},
    {1021, "R2007"}, {1024, "R2010"}, {1027, "R2013"}, {1032, "R2018"}, {1003, "R9"}, {1002, "R2.6"},
}};

}  // namespace

struct DrawingFile::Impl {
  std::unique_ptr<embedded::DxfFile> file;
  std::uintmax_t size = 0;
};

DrawingFile::DrawingFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here and not in the header, because unique_ptr needs the complete Impl to delete it.
DrawingFile::DrawingFile(DrawingFile&&) noexcept = default;
DrawingFile& DrawingFile::operator=(DrawingFile&&) noexcept = default;
DrawingFile::~DrawingFile() = default;

DrawingFile DrawingFile::Open(const std::filesystem::path& path) {
  auto impl = std::make_unique<Impl>();
  impl->file = embedded::DxfFile::Open(path);
  impl->size = impl->file->document().SourceSize();
  return DrawingFile(std::move(impl));
}

const std::shared_ptr<embedded::Drawing>& DrawingFile::Drawing() const { return impl_->file->drawing(); }

std::string DrawingFile::Version() const {
  const dxf::Document& document = impl_->file->document();
  std::string version(document.Version());
  if (version.empty()) return "without $ACADVER";
  for (const auto& [release, name] : kReleaseNames) {
    if (release == document.Release()) return version + " (" + name + ")";
  }
  return version;
}

std::string DrawingFile::EncodingName() const { return impl_->file->document().Encoding().Name(); }

std::uintmax_t DrawingFile::SizeRead() const { return impl_->size; }

std::optional<int> DrawingFile::Insunits() const {
  std::optional<std::string_view> value = impl_->file->document().HeaderValue("$INSUNITS", 70);
  if (!value) return std::nullopt;
  // A named string, since the pointers given to from_chars and compared below point into it.
  const std::string text = Trim(*value);
  int code = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
  // The number must fill the whole text: "6" gives 6, while "6x", "6.0" or an empty text gives
  // none.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return code;
}

void DrawingFile::Save(const std::filesystem::path& path) const { impl_->file->Save(path); }

}  // namespace zav::cli
