/*
 * Builds CSV text for a dialect: CsvRow joins fields made by CsvField and ends the row. CsvField
 * first guards formulas, then decides on quotes, so an added apostrophe ends up inside them.
 */
#include "cli/csv.h"

#include <cstdlib>

namespace zav::cli {
namespace {

// "-12,5" or "+3.25": a number a spreadsheet reads as one, no formula.
bool IsPlainNumber(std::string_view text) {
  // front() needs a text that is not empty; LooksLikeFormula returns early for an empty one.
  std::size_t i = (text.front() == '-' || text.front() == '+') ? 1 : 0;
  bool digits = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') digits = true;
    else if (text[i] != ',' && text[i] != '.') return false;
  }
  // A sign alone, "+", has no digit and so counts as a formula.
  return digits;
}

bool LooksLikeFormula(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case '=': case '@': case '\t': case '\r': return true;
    case '+': case '-': return !IsPlainNumber(text);
    default: return false;
  }
}

}  // namespace

std::optional<CsvDialect> CsvDialectNamed(std::string_view name) {
  if (name == "rfc4180") return kCsvRfc4180;
  if (name == "excel") return kCsvExcel;
  return std::nullopt;
}

std::string CsvStart(const CsvDialect& dialect) { return dialect.byte_order_mark ? "\xEF\xBB\xBF" : ""; }

std::string CsvField(std::string_view text, const CsvDialect& dialect) {
  // Declared outside the if because `text` views it until the end of the function.
  std::string guarded;
  if (dialect.guard_formulas && LooksLikeFormula(text)) {
    guarded = "'" + std::string(text);
    text = guarded;
  }
  // The closing '\0' ends the set for find_first_of, which reads it as a C string.
  const char specials[] = {dialect.separator, '"', '\r', '\n', '\0'};
  bool needs_quotes = text.find_first_of(specials) != std::string_view::npos ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!needs_quotes) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

std::string CsvRow(const std::vector<std::string>& fields, const CsvDialect& dialect) {
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += dialect.separator;
    row += CsvField(fields[i], dialect);
  }
  row += "\r\n";
  return row;
}

}  // namespace zav::cli
