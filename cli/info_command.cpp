/*
 * Prints a summary of one drawing: file facts and units first, then a table of layers and a table
 * of blocks. InfoCommand opens the file and hands its drawing to DescribeContents, which counts
 * the model-space entities by layer and type, then measures the names, and only then prints, since
 * both tables share one column width. Names go through Printable when measured as well as when
 * printed, so that the padding fits the text shown.
 */
#include "cli/info_command.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cli/drawing_file.h"
#include "cli/drawing_names.h"
#include "cli/drawing_units.h"
#include "embedded/selection_filter.h"

namespace zav::cli {
namespace {

using embedded::Drawing;
using embedded::EntityId;

// Characters, not bytes, so that names with umlauts line up.
std::size_t Width(const std::string& text) {
  std::size_t width = 0;
  // UTF-8 continuation bytes look like 10xxxxxx and add nothing: of the two bytes C3 BC only the
  // first counts, so the letter has width 1.
  for (char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

std::string Padded(const std::string& text, std::size_t width) {
  // Without the test the unsigned subtraction would wrap to a huge count for a text wider than the
  // column.
  return text + std::string(width > Width(text) ? width - Width(text) : 0, ' ');
}

// "6 LWPOLYLINE, 1 TEXT", the types in the order first met.
std::string CountsByType(const std::vector<std::pair<std::string, std::size_t>>& counts) {
  std::string text;
  for (const auto& [type, count] : counts) text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + type;
  return text.empty() ? "-" : text;
}

std::string List(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

void DescribeContents(std::ostream& out, const Drawing& drawing) {
  std::vector<std::vector<std::pair<std::string, std::size_t>>> by_layer(drawing.LayerCount());
  std::vector<EntityId> model = drawing.DrawingOrder(embedded::Space::kModel);
  for (EntityId entity : model) {
    // Layer ids index the vector made above; at() throws on an id outside it.
    auto& counts = by_layer.at(drawing.LayerOf(entity));
    std::string type = embedded::DxfTypeName(drawing, entity);
    // Searched one by one because a sorted map would lose the order in which the types were first
    // met.
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == type; });
    if (it == counts.end()) counts.emplace_back(type, 1);
    else ++it->second;
  }
  std::size_t name_width = 0;
  for (embedded::LayerId layer = 0; layer < drawing.LayerCount(); ++layer) {
    name_width = std::max(name_width, Width(Printable(drawing.LayerName(layer))));
  }
  // Blocks that the list below passes over are measured too, so their names can widen the column.
  for (embedded::BlockId block = 0; block < drawing.BlockCount(); ++block) {
    name_width = std::max(name_width, Width(Printable(drawing.BlockName(block))));
  }
  name_width += 2;

  out << "model space: " << model.size() << " entities";
  std::size_t paper = drawing.DrawingOrder(embedded::Space::kPaper).size();
  if (paper > 0) out << " (paper space: " << paper << ", not part of a run)";
  out << "\nlayers, with their model-space entities:\n";
  for (embedded::LayerId layer = 0; layer < drawing.LayerCount(); ++layer) {
    out << "  " << Padded(Printable(drawing.LayerName(layer)), name_width) << CountsByType(by_layer[layer]) << "\n";
  }

  std::vector<std::size_t> references = ReferenceCounts(drawing);
  std::size_t anonymous = 0;
  out << "blocks, with their model-space references and attribute tags:\n";
  for (embedded::BlockId block = 0; block < drawing.BlockCount(); ++block) {
    const std::string& name = drawing.BlockName(block);
    // Such blocks get no line of their own; the closing line gives their number.
    if (IsSystemBlock(name)) {
      ++anonymous;
      continue;
    }
    std::vector<std::string> tags = BlockTags(drawing, block);
    out << "  " << Padded(Printable(name), name_width) << references[block]
        << (references[block] == 1 ? " reference" : " references");
    if (!tags.empty()) out << "; tags " << Printable(List(tags));
    out << "\n";
  }
  if (anonymous > 0) out << "  (and " << anonymous << " blocks of layouts or anonymous ones)\n";
}

int InfoCommand(const std::filesystem::path& input, const Console& console) {
  // Opened before the first line is written, so an exception from here leaves console.out
  // untouched.
  DrawingFile file = DrawingFile::Open(input);
  console.out << Printable(input.string()) << ": DXF " << Printable(file.Version()) << ", texts in "
              << file.EncodingName() << ", " << file.SizeRead() << " bytes\n";
  console.out << "units: " << DescribeUnits(file.Insunits()) << "\n";
  DescribeContents(console.out, *file.Drawing());
  return kExitDone;
}

}  // namespace zav::cli
