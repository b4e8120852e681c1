#include "cli/csv.h"

#include <gtest/gtest.h>

namespace zav::cli {
namespace {

TEST(Csv, QuotesOnlyWhatWouldBreakTheRow) {
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {"", ""},
      {"F=123,45m\xC2\xB2", "\"F=123,45m\xC2\xB2\""},  // the decimal comma
      {"F=123.45", "F=123.45"},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rhere", "\"cr\rhere\""},
      {" padded ", "\" padded \""},
      {"Fl\xC3\xA4" "che", "Fl\xC3\xA4" "che"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CsvField(c.text), c.field);
  }
}

TEST(Csv, RowEndsWithCrLf) {
  EXPECT_EQ(CsvRow({"attribute", "2A", "FLAECHE", "", "F=1,00m"}), "attribute,2A,FLAECHE,,\"F=1,00m\"\r\n");
}

}  // namespace
}  // namespace zav::cli
