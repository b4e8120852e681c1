/*
 * Runs TextEncoding through tables of cases: the encoding a release and code page name lead to,
 * what file bytes decode to, and what text encodes to. The encode table also decodes its results
 * again, which holds the two directions to the same escape and caret rules. A last sweep takes the
 * upper half of the single-byte code pages through both directions.
 */
#include "dxf/text_encoding.h"

#include <gtest/gtest.h>

#include "dxf/code_pages.h"

namespace zav::dxf {
namespace {

// 1015 lies below kFirstUtf8Release (1021), so the name decides; from 1021 on ForDrawing would
// ignore it and give UTF-8.
TextEncoding Page(const char* name) { return TextEncoding::ForDrawing(1015, name); }

TEST(TextEncodingTest, ChoosesTheEncodingOfTheRelease) {
  const struct {
    int release;
    const char* code_page;
    const char* expected;
  } cases[] = {
      {1009, "", "ANSI_1252"},          {1015, "ansi_1250", "ANSI_1250"},
      {1018, " ANSI_1251 ", "ANSI_1251"}, {1021, "ANSI_1252", "UTF-8"},
      {1032, "ANSI_1256", "UTF-8"},     {0, "DOS850", "DOS850"},
      {1015, "UTF8", "UTF-8"},          {1015, "ANSI_932", "ANSI_932"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.release) + " " + c.code_page);
    // Names are trimmed and upper-cased before the lookup, and release 0 counts as older than
    // 1021, so its code page name still holds.
    EXPECT_EQ(TextEncoding::ForDrawing(c.release, c.code_page).Name(), c.expected);
  }
  // Name() keeps a name that has no table, so IsSupported() is needed to tell the two apart.
  EXPECT_FALSE(Page("ANSI_932").IsSupported());
}

TEST(TextEncodingTest, DecodesFileBytes) {
  const struct {
    const char* name;
    TextEncoding encoding;
    // Some literals are split after a hex escape because the escape takes all hex digits that
    // follow: unsplit, the E4 before "che" would swallow the c.
    std::string bytes;
    std::string text;
  } cases[] = {
      {"cp1252 umlaut and square", Page("ANSI_1252"), "Fl\xE4""che m\xB2", "Fläche m²"},
      {"cp1250", Page("ANSI_1250"), "\xA3\xF3""d\x9F", "Łódź"},
      {"cp1251", Page("ANSI_1251"), "\xCF\xF0\xE8", "При"},
      {"cp874", Page("ANSI_874"), "\xA1", "ก"},
      {"undefined cp1252 byte", Page("ANSI_1252"), "\x81", "\xC2\x81"},
      {"utf-8", TextEncoding::Utf8(), "Fl\xC3\xA4""che", "Fläche"},
      {"stray byte in utf-8", TextEncoding::Utf8(), "m\xB2", "m²"},
      {"utf-8 in a cp1252 drawing", Page("ANSI_1252"), "\xC3\xA9ven", "éven"},
      {"escapes", Page("ANSI_1252"), "\\U+039B\\U+0391\xC4", "ΛΑÄ"},
      {"escape in utf-8", TextEncoding::Utf8(), "m\\U+00B2", "m²"},
      {"surrogate pair", TextEncoding::Utf8(), "\\U+D83D\\U+DE00", "😀"},
      {"lone surrogate", TextEncoding::Utf8(), "\\U+D83Dx", "\xEF\xBF\xBDx"},
      {"short escape stays", Page("ANSI_1252"), "\\U+12", "\\U+12"},
      {"control notation", TextEncoding::Utf8(), "a^Jb^ c", "a\nb^c"},
      {"plain caret stays", TextEncoding::Utf8(), "x^2", "x^2"},
      {"unsupported code page", Page("ANSI_932"), "A\x82\xA0", "A\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // In the surrogate pair case D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    EXPECT_EQ(c.encoding.Decode(c.bytes), c.text);
  }
}

TEST(TextEncodingTest, EncodesTextForTheFile) {
  const struct {
    const char* name;
    TextEncoding encoding;
    std::string text;
    std::string bytes;
  } cases[] = {
      {"cp1252", Page("ANSI_1252"), "F=12,50m² Größe €", "F=12,50m\xB2 Gr\xF6\xDF""e \x80"},
      {"outside cp1252", Page("ANSI_1252"), "Ω", "\\U+03A9"},
      {"beyond the basic plane", Page("ANSI_1252"), "😀", "\\U+D83D\\U+DE00"},
      {"cp1250", Page("ANSI_1250"), "Łódź ä", "\xA3\xF3""d\x9F \xE4"},
      {"cp1250 ogonek", Page("ANSI_1250"), "ę", "\xEA"},
      {"utf-8", TextEncoding::Utf8(), "m² Ω", "m\xC2\xB2 \xCE\xA9"},
      {"unsupported code page", Page("ANSI_932"), "ä", "\\U+00E4"},
      {"line breaks never reach the file", TextEncoding::Utf8(), "a\r\nb", "a^M^Jb"},
      {"caret before a letter", TextEncoding::Utf8(), "^J", "^ J"},
      {"plain caret", TextEncoding::Utf8(), "x^2", "x^2"},
      {"caret before a control character", TextEncoding::Utf8(), "A^\tB", "A^ ^IB"},
      {"caret before an escaped character", Page("ANSI_1252"), "^ą", "^ \\U+0105"},
      {"caret before a caret letter", Page("ANSI_1252"), "^^", "^ ^"},
      {"caret before a dropped NUL and a letter", TextEncoding::Utf8(), std::string("^\0A", 3), "^ A"},
      {"caret before a code-page byte", Page("ANSI_1252"), "^ä", "^\xE4"},
      {"typed escape", Page("ANSI_1252"), "\\U+0041", "\\U+005CU+0041"},
      {"typed escape in utf-8", TextEncoding::Utf8(), "a\\u+00e4", "a\\U+005Cu+00e4"},
      {"typed escape around a NUL", TextEncoding::Utf8(), std::string("\\u+d\0B88", 8), "\\U+005Cu+dB88"},
      {"backslash alone", Page("ANSI_1252"), "a\\b", "a\\b"},
      {"code-page bytes that read as UTF-8", Page("ANSI_1252"), "Ã©", "\\U+00C3\\U+00A9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // For A, caret, tab, B the tab becomes ^I (0x09 + 0x40 = 0x49); its caret, 0x5E, counts as a
    // caret letter, so the typed caret before it gets a space: A^ ^IB.
    EXPECT_EQ(c.encoding.Encode(c.text), c.bytes);
    std::string kept = c.text;
    // Encoding drops NULs, so the round trip can only return the text without them.
    std::erase(kept, '\0');
    EXPECT_EQ(c.encoding.Decode(c.encoding.Encode(c.text)), kept);
  }
}

// Every byte of every code page reads as a character that is written back as that byte.
TEST(TextEncodingTest, EveryCodePageByteRoundTrips) {
  for (const CodePage* page : SingleByteCodePages()) {
    TextEncoding encoding = TextEncoding::ForDrawing(1015, page->name);
    ASSERT_EQ(encoding.Name(), page->name);
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      SCOPED_TRACE(std::string(page->name) + " byte " + std::to_string(byte));
      const std::string bytes(1, static_cast<char>(byte));
      // A lone byte above 0x7F is never well-formed UTF-8, so Decode goes through the page's
      // table. Encode takes the first matching entry, so a character listed twice in one page
      // would fail for its second byte.
      EXPECT_EQ(encoding.Encode(encoding.Decode(bytes)), bytes);
    }
  }
}

}  // namespace
}  // namespace zav::dxf
