// The embedded drawing built from a DXF document: any document the reader accepts opens as a
// drawing or is refused with a DxfError; its geometry can be asked for (extents, paths, areas, a
// crossing selection over everything); saved unchanged it gives the bytes read; with every
// attribute's text changed it saves into a file that opens again with those texts.
#include <cmath>

#include "dxf/dxf_error.h"
#include "embedded/drawing.h"
#include "embedded/dxf_io.h"
#include "embedded/selection_filter.h"
#include "fuzz/fuzz_check.h"

namespace {

using namespace zav;
using embedded::EntityKind;
using embedded::EntityId;

void AskForGeometry(const embedded::Drawing& drawing) {
  for (EntityId id = 0; id < drawing.EntityCount(); ++id) {
    (void)drawing.Extents(id);
    const EntityKind kind = drawing.Kind(id);
    if (kind == EntityKind::kLwPolyline || kind == EntityKind::kPolyline2d) {
      (void)drawing.Path(id);
      const double area = drawing.Area(id);
      fuzz::Check(!(area < 0), "an area is never negative");
    }
  }
  const auto box = drawing.ModelExtents();
  if (!box) return;
  const double x0 = box->min[0], y0 = box->min[1], x1 = box->max[0], y1 = box->max[1];
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  const std::vector<double> window = {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y1, 0};
  (void)drawing.SelectByPolygon(window, embedded::PolygonMode::kCrossing, embedded::FilterMatcher());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Text(data, size);
  std::unique_ptr<embedded::DxfFile> file;
  try {
    file = embedded::DxfFile::FromBytes(bytes, "fuzz.dxf");
  } catch (const dxf::DxfError&) {
    return 0;  // refused with a message
  }
  embedded::Drawing& drawing = *file->drawing();
  AskForGeometry(drawing);
  fuzz::Check(file->Bytes() == bytes, "a drawing saved unchanged gives the bytes read");

  const std::string text = "F=12,50m\xC2\xB2 ^J";
  std::size_t attributes = 0;
  for (EntityId id = 0; id < drawing.EntityCount(); ++id)
    if (drawing.Kind(id) == EntityKind::kAttribute) {
      drawing.SetAttributeText(id, text);
      ++attributes;
    }
  if (attributes == 0) return 0;
  const std::string saved = file->Bytes();
  std::unique_ptr<embedded::DxfFile> again;
  try {
    again = embedded::DxfFile::FromBytes(saved, "saved.dxf");
  } catch (const dxf::DxfError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    fuzz::Check(false, "a drawing with changed attributes saves into a file that opens again");
  }
  const embedded::Drawing& reread = *again->drawing();
  fuzz::Check(reread.EntityCount() == drawing.EntityCount(), "the saved drawing has every entity");
  for (EntityId id = 0; id < reread.EntityCount(); ++id)
    if (reread.Kind(id) == EntityKind::kAttribute)
      fuzz::Check(reread.Attribute(id).text == text, "every attribute reads back with its new text");
  return 0;
}
