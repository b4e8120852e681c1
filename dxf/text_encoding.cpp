#include "dxf/text_encoding.h"

#include <cstdint>

#include "common/text.h"
#include "dxf/code_pages.h"

namespace zav::dxf {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point starting at text[at] and its length in bytes; length 0 when the bytes there are
// not well-formed UTF-8 (overlong forms and surrogates included).
std::size_t NextUtf8(std::string_view text, std::size_t at, char32_t& point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) {
    point = lead;
    return 1;
  }
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  point = value;
  return length;
}

void AppendUtf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

bool IsPlainAscii(std::string_view bytes) {
  for (char c : bytes) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || u == '\\' || u == '^') return false;
  }
  return true;
}

// Whether the bytes are well-formed UTF-8 with at least one character beyond ASCII.
bool IsMultiByteUtf8(std::string_view bytes) {
  bool multi_byte = false;
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t point = 0;
    std::size_t length = NextUtf8(bytes, at, point);
    if (length == 0) return false;
    multi_byte |= length > 1;
    at += length;
  }
  return multi_byte;
}

const CodePage* FindCodePage(std::string_view name) {
  for (const CodePage* page : SingleByteCodePages())
    if (page->name == name) return page;
  return nullptr;
}

const CodePage& Ansi1252() { return *FindCodePage("ANSI_1252"); }

char32_t FromPage(const CodePage& page, unsigned char byte) {
  return byte < 0x80 ? byte : page.upper[byte - 0x80];
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The code unit of "\U+XXXX" at text[at]; -1 when there is none.
long EscapeAt(std::string_view text, std::size_t at) {
  if (at + 7 > text.size() || text[at] != '\\' || (text[at + 1] != 'U' && text[at + 1] != 'u') ||
      text[at + 2] != '+')
    return -1;
  long unit = 0;
  for (std::size_t i = at + 3; i < at + 7; ++i) {
    int digit = HexDigit(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool IsCaretLetter(char32_t c) { return c >= 0x41 && c <= 0x5F; }

// Resolves \U+XXXX (surrogate pairs included) and the control notation in UTF-8 text.
std::string ResolveEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    long unit = EscapeAt(text, at);
    if (unit >= 0) {
      at += 7;
      char32_t point = static_cast<char32_t>(unit);
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        long low = EscapeAt(text, at);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          point = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          at += 7;
        } else {
          point = kReplacement;
        }
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        point = kReplacement;
      }
      AppendUtf8(out, point);
      continue;
    }
    if (text[at] == '^' && at + 1 < text.size()) {
      char next = text[at + 1];
      if (next == ' ') {
        out += '^';
        at += 2;
        continue;
      }
      if (IsCaretLetter(static_cast<unsigned char>(next))) {
        out += static_cast<char>(next - 0x40);
        at += 2;
        continue;
      }
    }
    out += text[at++];
  }
  return out;
}

void AppendEscape(std::string& out, char32_t point) {
  auto unit = [&out](char32_t value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\U+";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
  };
  if (point < 0x10000) {
    unit(point);
  } else {
    point -= 0x10000;
    unit(0xD800 + (point >> 10));
    unit(0xDC00 + (point & 0x3FF));
  }
}

}  // namespace

TextEncoding TextEncoding::ForDrawing(int release, std::string_view code_page_name) {
  TextEncoding encoding;
  if (release >= kFirstUtf8Release) return encoding;
  std::string name = ToUpper(Trim(code_page_name));
  if (name.empty()) name = "ANSI_1252";
  if (name == "UTF8" || name == "UTF-8") return encoding;
  encoding.utf8_ = false;
  encoding.page_ = FindCodePage(name);
  encoding.name_ = std::move(name);
  return encoding;
}

std::string TextEncoding::Decode(std::string_view bytes) const {
  if (IsPlainAscii(bytes)) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 2);
  const bool as_utf8 = utf8_ || IsMultiByteUtf8(bytes);
  for (std::size_t at = 0; at < bytes.size();) {
    auto byte = static_cast<unsigned char>(bytes[at]);
    char32_t point = 0;
    std::size_t length = as_utf8 ? NextUtf8(bytes, at, point) : 0;
    if (length > 0) {
      at += length;
    } else {
      point = page_ ? FromPage(*page_, byte) : utf8_ ? FromPage(Ansi1252(), byte)
              : byte < 0x80 ? byte : kReplacement;
      ++at;
    }
    AppendUtf8(text, point);
  }
  return ResolveEscapes(text);
}

std::string TextEncoding::Encode(std::string_view text) const {
  std::string bytes = Encoded(text, false);
  // Code-page bytes that happen to be well-formed UTF-8 ("Ã©" in ANSI_1252) would be read as
  // UTF-8: then every character beyond ASCII goes as \U+XXXX.
  if (!utf8_ && IsMultiByteUtf8(bytes)) return Encoded(text, true);
  return bytes;
}

std::string TextEncoding::Encoded(std::string_view given, bool escape_beyond_ascii) const {
  // NULs are not written: what is around them is what the reader sees side by side.
  std::string without_nuls(given);
  std::erase(without_nuls, '\0');
  const std::string_view text = without_nuls;
  std::string bytes;
  bytes.reserve(text.size());
  // Where a caret was written whose meaning depends on the byte written after it: a space or a
  // byte of the control notation there ("^I", "\U+0105" or a caret letter) would make the
  // reader take the two for one control character, so such a caret is written as "^ ".
  std::size_t caret = std::string::npos;
  for (std::size_t at = 0; at < text.size();) {
    char32_t point = 0;
    std::size_t length = NextUtf8(text, at, point);
    if (length == 0) {
      point = kReplacement;
      length = 1;
    }
    at += length;
    const std::size_t written = bytes.size();
    if (point < 0x20) {
      bytes += '^';
      bytes += static_cast<char>(point + 0x40);
    } else if (point == '\\' && EscapeAt(text, at - 1) >= 0) {
      AppendEscape(bytes, point);  // typed "\U+0041" is no escape
    } else if (point < 0x80 || (utf8_ && !escape_beyond_ascii)) {
      AppendUtf8(bytes, point);
    } else {
      int byte = -1;
      if (page_ && !escape_beyond_ascii)
        for (int i = 0; i < 128 && byte < 0; ++i)
          if (page_->upper[i] == point) byte = 0x80 + i;
      if (byte >= 0) bytes += static_cast<char>(byte);
      else AppendEscape(bytes, point);
    }
    const auto first = static_cast<unsigned char>(bytes[written]);
    if (caret != std::string::npos && (first == ' ' || IsCaretLetter(first))) bytes.insert(caret + 1, 1, ' ');
    caret = point == '^' ? bytes.size() - 1 : std::string::npos;
  }
  return bytes;
}

}  // namespace zav::dxf
