// CSV rows as RFC 4180 writes them: comma-separated, a field in double quotes when it holds a
// comma, a quote, a line break or blanks at either end, quotes inside doubled, CRLF after a row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zav::cli {

std::string CsvField(std::string_view text);
std::string CsvRow(const std::vector<std::string>& fields);

}  // namespace zav::cli
