/*
 * Declares the options of a run and binds each one to a member of a single RunOptions, which CLI11
 * fills while parsing, so that object must outlive the parse. Most of the dialog's fields are
 * bound as they stand, while its two switches are parsed as booleans beside them. FieldTexts()
 * joins both and therefore gives the user's choice only after the parse. OptionOfField goes the
 * other way, from a field's name to its option, through a table kept by hand.
 */
#include "cli/run_options.h"

#include <array>
#include <utility>

namespace zav::cli {
namespace {

// The option names repeat those declared in AddRunOptions and nothing ties the two together, so a
// rename must be made in both places. The size is written out too: a larger one than the list
// would leave null names, which OptionOfField must not compare with a string.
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

// Works on a copy, so `fields` stays as parsed and the call can be repeated. Whatever the two
// switch members of `fields` held is replaced by 1 or 0.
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
  // A field without an entry comes back under its own name, so a message still has something to
  // point at.
  return field;
}

// The defaults set first are copied into an option when it is added, so that statement has to stay
// ahead of the declarations: `--decimals 2 --decimals 3` then gives 3. Likewise
// capture_default_str() reads the bound member at once, so `o` must already hold its defaults
// here.
void AddRunOptions(CLI::App& command, RunOptions& o) {
  // An option given twice takes its last value, so that a script's defaults can be overridden.
  command.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // INPUT is set apart from the last-value rule, because each drawing named counts. A quoted
  // pattern is stored as it was typed; nothing is expanded at this point.
  command.add_option("INPUT", o.inputs, "the drawings to read (ASCII DXF, R12 to R2018), or a quoted pattern such "
                                        "as 'sheets/*.dxf'; several need --out-dir or --in-place")
      ->required()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // The pointers are kept to state the exclusions. CLI11 applies an exclusion in both directions,
  // so three statements cover the three pairs of -o, --out-dir and --in-place. Giving none of them
  // passes the parse.
  CLI::Option* output = command.add_option("-o,--output", o.output, "the drawing to write (one INPUT)");
  CLI::Option* out_dir =
      command.add_option("--out-dir", o.out_dir, "write each result under its own file name into this folder");
  command.add_flag("--in-place", o.in_place,
                   "write over INPUT, keeping the original as INPUT.bak (later runs: INPUT.bak.2, ...)")
      ->excludes(output)
      ->excludes(out_dir);
  output->excludes(out_dir);
  // Both bounds are allowed; 0 or 1025 ends in a parse error.
  command.add_option("--jobs", o.jobs, "with several drawings: how many are run at once")
      ->capture_default_str()
      ->check(CLI::Range(1, 1024));
  command.add_option("--report", o.report,
                     "CSV file: one row per attribute changed and per marker added; - for stdout; "
                     "{} in the name stands for the input's name (needed with several drawings)");
  command.add_option("--csv", o.csv, "CSV dialect of the reports: rfc4180 (comma, UTF-8) or excel (semicolon, "
                                     "UTF-8 with byte order mark)")
      ->capture_default_str()
      ->check(CLI::IsMember({"rfc4180", "excel"}));
  command.add_flag("--convert-units", o.convert_units,
                   "write the areas in square metres, converted from the drawing's units ($INSUNITS)");
  command.add_flag("--subtract-touching", o.subtract_touching,
                   "subtract deductions that lie inside an outline and touch it from inside (edge or point), "
                   "instead of marking them");
  command.add_option("--parcels", o.parcels,
                     "CSV file: one row per object on the outline layer with what the run did to it, then one per "
                     "label inside no outline; - and {} as for --report");
  command.add_option("--preview", o.preview,
                     "picture of the result: FILE.png, FILE.svg or FILE.pdf (the PDF with the table of parcels); "
                     "{} as for --report");
  command.add_option("--preview-size", o.preview_pixels, "longer side of the map in a PNG or SVG preview, in pixels")
      ->check(CLI::Range(16, 30000))
      ->capture_default_str();

  // These values get no check here: a bad one passes the parse and is left to the reading of the
  // fields.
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
  // The two flags go into `o`, not `f`; they reach the field texts only through FieldTexts().
  command.add_flag("--overwrite", o.overwrite, "overwrite attributes that already hold text");
  command.add_flag("--segment", o.segment,
                   "replace arcs of the outlines by chords when finding what lies inside them");
  command.add_option("--seg-dist", f.SplineSegDist, "chord length for --segment (comma or point), drawing units")
      ->capture_default_str();
}

}  // namespace zav::cli
