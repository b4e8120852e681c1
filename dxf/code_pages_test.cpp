// Every code-page table against Python's codecs, character by character.
#include "dxf/code_pages.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/testing/missing_input.h"

namespace zav::dxf {
namespace {

const std::filesystem::path kPython = "/usr/bin/python3";
const std::filesystem::path kScript = std::filesystem::path(ZAV_SOURCE_DIR) / "dxf" / "testdata" / "code_pages.py";

// Each page's 128 code points as the script prints them, by name.
std::map<std::string, std::vector<unsigned>> PythonTables(const std::string& names) {
  // The names are separated by blanks, so the shell hands each one to the script as its own
  // argument.
  const std::string command = kPython.string() + " " + kScript.string() + " " + names;
  // When popen fails the pointer is null: nothing is read, pclose is not called, and the empty
  // result fails the size check in the test.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string output;
  std::array<char, 4096> buffer{};
  while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get())) output += buffer.data();
  std::map<std::string, std::vector<unsigned>> tables;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string name;
    // A line is a page name and then hexadecimal numbers: "DOS850 c7 fc" gives 0xC7 and 0xFC under
    // "DOS850". A name without numbers gets no entry.
    fields >> name;
    unsigned point = 0;
    while (fields >> std::hex >> point) tables[name].push_back(point);
  }
  return tables;
}

TEST(CodePagesTest, EveryTableIsWhatPythonsCodecsDecode) {
  ZAV_SKIP_UNLESS(std::filesystem::exists(kPython), "no " << kPython);
  std::string names;
  for (const CodePage* page : SingleByteCodePages()) names += std::string(page->name) + " ";
  const auto expected = PythonTables(names);
  // This must stop the test, since at() below throws for a page that is not in the map.
  ASSERT_EQ(expected.size(), SingleByteCodePages().size()) << "the script gave no table for some pages";
  for (const CodePage* page : SingleByteCodePages()) {
    const std::vector<unsigned>& python = expected.at(std::string(page->name));
    ASSERT_EQ(python.size(), 128u) << page->name;
    for (int i = 0; i < 128; ++i) {
      // Index i stands for byte 0x80 + i, shown in decimal: a difference at index 5 is reported as
      // byte 133.
      SCOPED_TRACE(std::string(page->name) + " byte " + std::to_string(0x80 + i));
      EXPECT_EQ(page->upper[i], python[i]);
    }
  }
}

}  // namespace
}  // namespace zav::dxf
