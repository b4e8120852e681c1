// The single-byte code pages that drawings before R2007 name in $DWGCODEPAGE: the Windows ANSI
// pages 874 and 1250 to 1258 and the DOS pages 437, 850, 852 and 866.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zav::dxf {

struct CodePage {
  std::string_view name;              // as $DWGCODEPAGE names it: "ANSI_1252", "DOS850"
  std::array<uint16_t, 128> upper;    // the character of each byte 0x80..0xFF
};

std::span<const CodePage* const> SingleByteCodePages();

}  // namespace zav::dxf
