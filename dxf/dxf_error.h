// The failure of reading or writing a DXF file: the file, the line (0 when there is none) and
// what was expected there. Its message reads "file:line: what was expected".
#pragma once

#include <cstddef>
#include <string>

#include "common/errors.h"

namespace zav::dxf {

class DxfError : public Error {
 public:
  DxfError(std::string file, std::size_t line, std::string what)
      : Error(Compose(file, line, what)),
        file_(std::move(file)),
        line_(line),
        what_(std::move(what)) {}

  const std::string& File() const { return file_; }
  std::size_t Line() const { return line_; }
  const std::string& What() const { return what_; }

 private:
  static std::string Compose(const std::string& file, std::size_t line, const std::string& what) {
    return line == 0 ? file + ": " + what : file + ":" + std::to_string(line) + ": " + what;
  }

  std::string file_;
  std::size_t line_;
  std::string what_;
};

}  // namespace zav::dxf
