// The picture code as a module that a program opens only when a picture is asked for, so that its
// other work goes without Qt and the libraries Qt brings. One C entry point hands over the table
// of functions below. The module takes the drawing's and the result's code from the program that
// opens it, so both must come from one build: the table names the version it was built as.
#pragma once

#include <memory>
#include <string>

#include "picture/picture_format.h"

namespace zav::embedded {
class Drawing;
}
namespace zav::parcels {
struct ParcelList;
}

namespace zav::picture {

// A picture painted and not yet encoded. Bytes reads no drawing, so it may run on another thread
// while the drawing is saved; it throws zav::Error when encoding fails.
class PaintedPicture {
 public:
  virtual ~PaintedPicture() = default;
  virtual std::string Bytes() const = 0;
};

struct PictureFunctions {
  const char* version;  // the project's version the module was built as
  // The whole drawing as a file's picture (picture_file.h), with the run's result over it when
  // there is one. The drawing and the result need to live only while it paints.
  std::unique_ptr<PaintedPicture> (*paint)(const embedded::Drawing& drawing, const parcels::ParcelList* result,
                                           PictureFormat format, const PictureOptions& options);
};

inline constexpr const char* kPictureEntryName = "zav_picture_functions";

}  // namespace zav::picture

// The entry point, exported under kPictureEntryName.
extern "C" const zav::picture::PictureFunctions* zav_picture_functions();
