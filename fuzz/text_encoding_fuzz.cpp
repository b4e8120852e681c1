// The text encodings: the first byte chooses the encoding (UTF-8, a code page, or one the
// drawing names but we lack), the rest is a text. Any file bytes decode; any text is written as
// bytes on one line that read back as that text (NULs dropped, malformed UTF-8 as U+FFFD).
#include "dxf/code_pages.h"
#include "dxf/text_encoding.h"
#include "fuzz/fuzz_check.h"

namespace {

using namespace zav;

dxf::TextEncoding Choose(unsigned char byte) {
  const auto& pages = dxf::SingleByteCodePages();
  const std::size_t choice = byte % (pages.size() + 2);
  if (choice == pages.size()) return dxf::TextEncoding::Utf8();
  if (choice == pages.size() + 1) return dxf::TextEncoding::ForDrawing(1015, "ANSI_932");
  return dxf::TextEncoding::ForDrawing(1015, pages[choice]->name);
}

// The text as Encode takes it: NULs dropped, then each byte that does not begin a well-formed
// UTF-8 character as U+FFFD.
std::string AsWritten(std::string_view given) {
  std::string without_nuls(given);
  std::erase(without_nuls, '\0');
  const std::string_view text = without_nuls;
  const dxf::TextEncoding utf8 = dxf::TextEncoding::Utf8();
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead >= 0xC2 && lead <= 0xF4) length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const std::string_view piece = text.substr(at, length);
    // Utf8().Encode of a single character gives its bytes when it is well-formed.
    const std::string encoded = length > 1 && piece.size() == length ? utf8.Encode(piece) : "";
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++at;
    } else if (encoded == piece) {
      out += piece;
      at += length;
    } else {
      out += "\xEF\xBF\xBD";
      ++at;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const dxf::TextEncoding encoding = Choose(data[0]);
  const std::string_view rest = fuzz::Text(data + 1, size - 1);
  (void)encoding.Decode(rest);
  const std::string bytes = encoding.Encode(rest);
  fuzz::Check(bytes.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
              "written text stays on its line");
  fuzz::Check(encoding.Decode(bytes) == AsWritten(rest), "written text reads back as the text");
  return 0;
}
