/*
 * Pins the exact output of both CSV dialects with tables of a text and its expected field, then
 * whole rows and the start of a file.
 */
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
    // Leaves out the dialect, so this also holds the default argument to RFC 4180.
    EXPECT_EQ(CsvField(c.text), c.field);
  }
}

TEST(Csv, RowEndsWithCrLf) {
  // The empty fourth field shows as two commas in a row, and only the field with a comma of its
  // own is quoted.
  EXPECT_EQ(CsvRow({"attribute", "2A", "FLAECHE", "", "F=1,00m"}), "attribute,2A,FLAECHE,,\"F=1,00m\"\r\n");
}

TEST(Csv, ExcelDialectSeparatesBySemicolonAndGuardsFormulas) {
  // "-12,50" passes as a number, while "-1+cmd" fails at its second sign and "+" for want of a
  // digit.
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {"F=123,45m\xC2\xB2", "F=123,45m\xC2\xB2"},  // the decimal comma needs no quotes here
      {"a;b", "\"a;b\""},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"-12,50", "-12,50"},  // a negative value stays a number
      {"-1+cmd", "'-1+cmd"},
      {"+", "'+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CsvField(c.text, kCsvExcel), c.field);
  }
  EXPECT_EQ(CsvRow({"a", "b,c"}, kCsvExcel), "a;b,c\r\n");
  EXPECT_EQ(CsvStart(kCsvExcel), "\xEF\xBB\xBF");
  EXPECT_EQ(CsvStart(kCsvRfc4180), "");
  EXPECT_EQ(CsvField("=1+1"), "=1+1") << "RFC 4180 keeps every text as it is";
  EXPECT_FALSE(CsvDialectNamed("excl"));
}

}  // namespace
}  // namespace zav::cli
