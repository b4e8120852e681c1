/*
 * Hands the painting out through one C-linkage function that returns a table of version and entry
 * point, so a caller needs to know only that one unmangled name.
 */
#include "picture/picture_module.h"

#include "picture/picture_file.h"

namespace zav::picture {
namespace {

class PaintedFile final : public PaintedPicture {
 public:
  // The Picture is a temporary that ends with this constructor; file_ keeps only pixels or bytes,
  // so Bytes() no longer reads the drawing or the result.
  PaintedFile(const embedded::Drawing& drawing, const parcels::ParcelList* result, PictureFormat format,
              const PictureOptions& options)
      : file_(Picture(drawing, result), format, options) {}
  std::string Bytes() const override { return file_.Bytes(); }

 private:
  PictureFile file_;
};

std::unique_ptr<PaintedPicture> Paint(const embedded::Drawing& drawing, const parcels::ParcelList* result,
                                      PictureFormat format, const PictureOptions& options) {
  return std::make_unique<PaintedFile>(drawing, result, format, options);
}

constexpr PictureFunctions kFunctions{ZAV_VERSION, &Paint};

}  // namespace
}  // namespace zav::picture

extern "C" const zav::picture::PictureFunctions* zav_picture_functions() { return &zav::picture::kFunctions; }
