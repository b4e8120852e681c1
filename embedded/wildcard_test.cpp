// The host's wildcard patterns as selection filters and name matching use them.
#include "embedded/wildcard.h"

#include <gtest/gtest.h>

namespace zav::embedded {
namespace {

TEST(WildcardMatch, Patterns) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"FLURSTUECK", "Flurstueck", true},  // letter case ignored
      {"flurstück", "FLURSTÜCK", true},    // umlauts too
      {"GEB", "GEBAEUDE", false},          // whole text
      {"", "", true},
      {"", "A", false},
      {"GEB*", "GEBAEUDE", true},
      {"*", "", true},
      {"*BAU*", "NEUBAUTEN", true},
      {"A*B*C", "AxxBxxC", true},
      {"A*B*C", "AxxCxxB", false},
      {"?", "Ü", true},  // one character, not one byte
      {"??", "Ü", false},
      {"P#", "P7", true},
      {"P#", "PX", false},
      {"@1", "ä1", true},
      {"@1", "_1", false},
      {".1", "-1", true},
      {".1", "a1", false},
      {"[AB]1", "b1", true},
      {"[AB]1", "C1", false},
      {"[A-C]X", "BX", true},
      {"[A-C]X", "DX", false},
      {"[~AB]1", "C1", true},
      {"[~AB]1", "A1", false},
      {"~GEB*", "GEBAEUDE", false},
      {"~GEB*", "PARZELLE", true},
      {"GEB,PARZ*", "PARZELLEN", true},  // alternatives
      {"GEB,PARZ*", "WEG", false},
      {"~GEB,WEG", "WEG", true},
      {"A`*B", "A*B", true},  // backquote: the next character is literal
      {"A`*B", "AxB", false},
      {"A`,B", "A,B", true},
      {"A`#", "A#", true},
      {"[A,B]", ",", true},  // a comma inside brackets is a member
      {"[AB", "[AB", true},   // an unclosed bracket is literal
      // Bytes that are not well-formed UTF-8 are no pattern characters and no letters.
      {"A\xC0\xAC" "B", "B", false},     // an overlong comma
      {"A\xC0\xAC" "B", "A\xC0\xAC" "B", true},
      {"\xC0\xAA", "XYZ", false},          // an overlong star
      {"\xED\xA0\x80", "\xED\xA0\x80", true},  // a surrogate matches only itself
      {"@", "\xC3", false},                 // a lone lead byte is no letter
      {"\xC3", "\xC3\x80", false},          // nor the letter U+00C0
      {"?", "\xF4\x90\x80\x80", false},    // beyond U+10FFFF: four bytes, four characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.pattern + "\" vs \"" + c.text + "\"");
    EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.matches);
  }
}

}  // namespace
}  // namespace zav::embedded
