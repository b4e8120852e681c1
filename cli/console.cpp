/*
 * Keeps a rewritable status line on the error stream, makes foreign text fit for a terminal, and
 * turns exceptions into an exit code. ExitCodeOf runs a command's body; when that throws, it
 * clears the status line, so that the message does not land behind leftover progress text, and
 * sends the message through Printable. Printable walks the text one UTF-8 sequence at a time and
 * copies or escapes each as a whole.
 */
#include "cli/console.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>

#include "common/errors.h"
#include "dxf/dxf_error.h"

namespace zav::cli {
namespace {

// The length of the UTF-8 sequence at `at`, or 0 when it is not one (overlong, surrogate, cut).
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  // char may be signed: without the cast a byte such as 0xC3 would be negative and fail the range
  // tests below.
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  unsigned char lead = byte(0);
  // 0xC0 and 0xC1 could only start overlong pairs and 0xF5 and up would pass U+10FFFF, so they get
  // 0, as a stray continuation byte does.
  std::size_t length = lead < 0x80 ? 1 : (lead >= 0xC2 && lead < 0xE0) ? 2 : (lead >= 0xE0 && lead < 0xF0) ? 3
                       : (lead >= 0xF0 && lead < 0xF5) ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
  }
  // The second byte decides here: E0 80 to E0 9F would be overlong, and ED A0 80 is the surrogate
  // U+D800.
  if (length == 3 && ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0))) return 0;
  if (length == 4 && ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))) return 0;
  return length;
}

void Escape(std::string& out, unsigned char byte) {
  char text[5];
  std::snprintf(text, sizeof text, "\\x%02X", byte);
  out += text;
}

}  // namespace

void ShowStatus(const Console& console, const std::string& text) {
  if (console.progress) console.err << "\r\033[K  " << text << std::flush;
}

void ShowProgress(const Console& console, int32_t done, int32_t count) {
  // 100LL widens the product: 30,000,000 outlines times 100 no longer fits 32 bits. A count of 0
  // reads as finished.
  int percent = count > 0 ? static_cast<int>(100LL * done / count) : 100;
  ShowStatus(console, "outline " + std::to_string(done) + " of " + std::to_string(count) + " (" +
                          std::to_string(percent) + " %)");
}

void ClearStatus(const Console& console) {
  if (console.progress) console.err << "\r\033[K" << std::flush;
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = SequenceLength(text, at);
    auto lead = static_cast<unsigned char>(text[at]);
    // The controls U+0080 to U+009F are two bytes in UTF-8, C2 80 to C2 9F.
    bool control = length == 1 ? (lead < 0x20 || lead == 0x7F)
                               : length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    if (length == 0 || control) {
      // For an invalid sequence only one byte is escaped, and reading resumes at the next, so
      // "\xE4u" keeps its "u".
      for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k) Escape(out, static_cast<unsigned char>(text[at + k]));
      at += std::max<std::size_t>(length, 1);
      continue;
    }
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

int ExitCodeOf(const Console& console, const std::function<int()>& body) {
  std::string message;
  // Handlers are tried in order, so the general std::exception has to stay last.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    message = "out of memory; the run stopped and wrote nothing";
  } catch (const dxf::DxfError& e) {
    // The whole text: what() would stop at a NUL byte that the file had where a value was expected.
    message = e.Line() == 0 ? e.File() + ": " + e.What() : e.File() + ":" + std::to_string(e.Line()) + ": " + e.What();
  } catch (const std::filesystem::filesystem_error& e) {
    message = e.what();
  } catch (const Error& e) {
    message = e.what();
  } catch (const std::exception& e) {
    message = std::string("failed: ") + e.what();
  }
  ClearStatus(console);
  console.err << "parzello: " << Printable(message) << "\n";
  return kExitFileFailed;
}

}  // namespace zav::cli
