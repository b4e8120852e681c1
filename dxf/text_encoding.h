// How a drawing's value texts are stored: from R2007 (AC1021) on as UTF-8, before that in the
// code page $DWGCODEPAGE names (ANSI_1252 when absent), with characters outside it written as
// \U+XXXX. Decoding gives UTF-8 with the escapes resolved; encoding gives the file's bytes.
#pragma once

#include <string>
#include <string_view>

namespace zav::dxf {

struct CodePage;

inline constexpr int kFirstUtf8Release = 1021;  // AC1021, R2007

class TextEncoding {
 public:
  // `release` is the number of $ACADVER ("AC1015" -> 1015), 0 when unknown.
  static TextEncoding ForDrawing(int release, std::string_view code_page_name);
  static TextEncoding Utf8() { return TextEncoding(); }

  // "UTF-8", a code page's name, or the unsupported name as the drawing gave it.
  const std::string& Name() const { return name_; }
  bool IsSupported() const { return utf8_ || page_ != nullptr; }

  // File bytes to UTF-8. Bytes that are not valid in the encoding are read as ANSI_1252 in a
  // UTF-8 drawing; in a code-page drawing a value that is valid multi-byte UTF-8 is read as
  // UTF-8 (writers that ignore the code page). An unsupported code page gives U+FFFD for bytes
  // above 0x7F. \U+XXXX becomes its character; ^J-style control notation and "^ " are resolved.
  std::string Decode(std::string_view bytes) const;

  // UTF-8 to file bytes: characters the code page lacks as \U+XXXX (all non-ASCII ones when the
  // code page is unsupported); control characters such as line breaks in the ^J notation, so
  // that a value never spans lines.
  std::string Encode(std::string_view text) const;

 private:
  TextEncoding() : name_("UTF-8"), utf8_(true) {}
  // Encode's bytes; with `escape_beyond_ascii` every character beyond ASCII as \U+XXXX.
  std::string Encoded(std::string_view text, bool escape_beyond_ascii) const;

  std::string name_;
  bool utf8_ = false;
  const CodePage* page_ = nullptr;
};

}  // namespace zav::dxf
