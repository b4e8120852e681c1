// CSV rows in one of two dialects. RFC 4180 (the default): comma-separated, UTF-8 without a byte
// order mark. "excel", for spreadsheet programs set up for a decimal comma: semicolon-separated,
// UTF-8 behind a byte order mark (without it they read UTF-8 as the local code page), and a text
// that such a program would take for a formula (= + - @ at its start, but not a plain number)
// gets an apostrophe in front, and numbers have a decimal comma. In both, a field goes in double quotes when it holds the
// separator, a quote, a line break or blanks at either end; quotes inside are doubled; CRLF ends
// a row.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zav::cli {

struct CsvDialect {
  char separator = ',';
  bool byte_order_mark = false;
  bool guard_formulas = false;
  char decimal_point = '.';  // in the numbers a report writes itself (the areas of the parcel list)
};

inline constexpr CsvDialect kCsvRfc4180{};
inline constexpr CsvDialect kCsvExcel{';', true, true, ','};

// The dialect of a --csv value ("rfc4180", "excel"); none for another name.
std::optional<CsvDialect> CsvDialectNamed(std::string_view name);

// What a file in the dialect begins with: the byte order mark or nothing.
std::string CsvStart(const CsvDialect& dialect);
std::string CsvField(std::string_view text, const CsvDialect& dialect = kCsvRfc4180);
std::string CsvRow(const std::vector<std::string>& fields, const CsvDialect& dialect = kCsvRfc4180);

}  // namespace zav::cli
