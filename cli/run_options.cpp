#include "cli/run_options.h"

#include <array>
#include <utility>

namespace zav::cli {
namespace {

constexpr std::array<std::pair<const char*, const char*>, 9> kFieldOptions{{
    {"TXT_PolygonLayer", "--outline-layer"},
    {"TXT_PolygonLayerAbzugsflaechen", "--deduction-layer"},
    {"TXT_BlName", "--block"},
    {"TXT_AttTagString", "--tag"},
    {"TXT_DecimalCharCount", "--decimals"},
    {"TXT_DecimalChar", "--decimal-char"},
    {"TXT_ValuePrefix", "--prefix"},
    {"TXT_ValueSuffix", "--suffix"},
    {"TXT_SplineSegDist", "--seg-dist"},
}};

}  // namespace

RunFieldTexts RunOptions::FieldTexts() const {
  RunFieldTexts texts = fields;
  texts.OverWriteValues = overwrite ? 1 : 0;
  texts.CalcSegmentierung = segment ? 1 : 0;
  return texts;
}

std::string OptionOfField(const std::string& field) {
  for (const auto& [name, option] : kFieldOptions) {
    if (field == name) return option;
  }
  return field;
}

void AddRunOptions(CLI::App& command, RunOptions& o) {
  // An option given twice takes its last value, so that a script's defaults can be overridden.
  command.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  command.add_option("INPUT", o.input, "the drawing to read (ASCII DXF, R12 to R2018)")->required();
  CLI::Option* output = command.add_option("-o,--output", o.output, "the drawing to write");
  command.add_flag("--in-place", o.in_place, "write over INPUT, keeping the original as INPUT.bak")
      ->excludes(output);
  command.add_option("--report", o.report,
                     "CSV file: one row per attribute changed and per marker added");
  command.add_option("--parcels", o.parcels,
                     "CSV file: one row per object on the outline layer with what the run did to it, then "
                     "one per label inside no outline");
  command.add_option("--preview", o.preview,
                     "picture of the result: FILE.png, FILE.svg or FILE.pdf (the PDF with the table of parcels)");
  command.add_option("--preview-size", o.preview_pixels, "longer side of the map in a PNG or SVG preview, in pixels")
      ->check(CLI::Range(16, 30000))
      ->capture_default_str();

  RunFieldTexts& f = o.fields;
  command.add_option("--outline-layer", f.PolygonLayer, "layer of the parcel outlines (lightweight polylines)");
  command.add_option("--deduction-layer", f.PolygonLayerAbzugsflaechen,
                     "layer of the deduction polylines (buildings); empty: nothing is deducted");
  command.add_option("--block", f.BlName, "block whose references receive the value");
  command.add_option("--tag", f.AttTagString, "tag of the attribute that receives the value");
  command.add_option("--decimal-char", f.DecimalChar, "decimal separator")->capture_default_str();
  command.add_option("--decimals", f.DecimalCharCount, "number of decimal places")->capture_default_str();
  command.add_option("--prefix", f.ValuePrefix, "text before the value")->capture_default_str();
  command.add_option("--suffix", f.ValueSuffix, "text after the value")->capture_default_str();
  command.add_flag("--overwrite", o.overwrite, "overwrite attributes that already hold text");
  command.add_flag("--segment", o.segment,
                   "replace arcs of the outlines by chords when finding what lies inside them");
  command.add_option("--seg-dist", f.SplineSegDist, "chord length for --segment (comma or point)")
      ->capture_default_str();
}

}  // namespace zav::cli
