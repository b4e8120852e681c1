// Text helpers shared by the subsystems: token splitting, trimming, upper-casing, the
// leading-number parse and locale-independent number texts. Texts are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zav {

// Piece `Index` of `Text` cut at every `Delimiter`; -1 is the last piece. Empty text or
// delimiter, or an index outside the pieces, gives the empty text. Never fails.
std::string GetToken(std::string_view Text, int32_t Index, std::string_view Delimiter);

// The characters of the value's text before the first comma or point; "0" when none.
std::string IntegerPartText(std::string_view value_text);
std::string IntegerPartText(double value);

// Leading and trailing blanks (spaces) removed.
std::string Trim(std::string_view text);

// Upper case for ASCII and the Latin-1 letters (ä -> Ä, ...); other characters unchanged.
std::string ToUpper(std::string_view text);

// The number a text begins with, read with a point as decimal separator. Blanks, tabs and
// line feeds are skipped, reading stops at the first character that cannot continue the
// number (a comma is one), and a text that does not begin with a number gives 0.
// An optional sign and an exponent (E or D) are part of the number.
double LeadingNumber(std::string_view text);

// The plain decimal "-?digits(.digits)?" that a text begins with: its value (what LeadingNumber
// gives for exactly those characters) and its number of characters. None when the text does not
// begin with one. Made for long texts of numbers: nothing is copied.
struct PlainDecimal {
  double value;
  std::size_t length;
};
std::optional<PlainDecimal> LeadingPlainDecimal(std::string_view text);

// The text converted to a number when the whole of it (blanks around it aside) is one, read
// with a point; otherwise none.
std::optional<double> ParseWholeNumber(std::string_view text);

// Decimal text with at most 15 significant digits and a point, never an exponent: 0.1, 40,
// -2.5. Whatever the user's locale.
std::string NumberText(double value);

// The text as a message shows it: whole when it has at most `most` characters, otherwise its
// first `most` characters (cut between UTF-8 characters), "..." and its length in bytes, so that
// a name of a hundred megabytes does not make a message of a hundred megabytes.
std::string ShortenedForMessage(std::string_view text, std::size_t most = 80);

// Every occurrence of `from` replaced by `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace zav
