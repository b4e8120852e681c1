// The bytes of a drawing as read: a read-only mapping of its file, or a buffer of their own for
// bytes given in memory. Of a mapping only a window around the place being read stays in memory:
// the pages behind it are let go and come back from the file when they are read again, so that a
// large drawing never sits in memory as a whole. The file is kept open, and the bytes are used
// again only while it is unchanged.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "dxf/large_array.h"

namespace zav::dxf {

class SourceBytes {
 public:
  // Throws DxfError naming the file when it cannot be opened or read.
  static SourceBytes Open(const std::filesystem::path& path);
  static SourceBytes Copy(std::string_view bytes);

  SourceBytes(SourceBytes&&) noexcept;
  SourceBytes& operator=(SourceBytes&&) noexcept;
  ~SourceBytes();

  std::string_view Bytes() const { return {data_, size_}; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

  // Says that the bytes at `offset` are being read now (by any thread). Once the place has moved
  // on a few megabytes, the pages of the mapping behind it are let go; a pass over the bytes
  // ends with LetGo. Pointers into the bytes stay valid all the same.
  void ReadingAt(std::size_t offset) const;
  // Lets go of every page of the mapping (a pass over the bytes is done), or of those of the
  // bytes in [begin, end) (whole pages only).
  void LetGo() const;
  void LetGo(std::size_t begin, std::size_t end) const;

  // Throws DxfError naming `file_name` when the file was changed (written, cut short) since it
  // was opened: its bytes would no longer be the drawing read.
  void CheckUnchanged(const std::string& file_name) const;

 private:
  struct Mapping;
  SourceBytes() = default;

  std::unique_ptr<Mapping> mapping_;  // none for a buffer of its own
  LargeArray<char> buffer_;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace zav::dxf
