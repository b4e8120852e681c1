#include "dxf/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "dxf/dxf_error.h"

namespace zav::dxf {
namespace {

// Removes the temporary file unless the write got through to the rename.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) : target_(target) {
    std::filesystem::path directory = target.parent_path();
    if (directory.empty()) directory = ".";
    std::string pattern = (directory / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    descriptor_ = ::mkstemp(pattern.data());
    if (descriptor_ < 0) Fail("cannot create a temporary file beside it");
    path_ = pattern;
    buffer_.reserve(kBufferSize);
  }
  ~TemporaryFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Every piece goes through the buffer: a document with many edited tags costs few system
  // calls, and the file is written in whole, aligned blocks. (Handing the system a piece of a
  // mapped file whose pages are not in memory costs it a second pass over the output.)
  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t taken = std::min(bytes.size(), kBufferSize - buffer_.size());
      buffer_.append(bytes.data(), taken);
      bytes.remove_prefix(taken);
      if (buffer_.size() == kBufferSize) Flush();
    }
  }

  void Commit() {
    Flush();
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(target_.c_str(), &existing) == 0) {
      mode = existing.st_mode & 07777;
    } else {
      mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    if (::fchmod(descriptor_, mode) != 0) Fail("cannot set the permissions");
    if (::fsync(descriptor_) != 0) Fail("cannot flush");
    int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0) Fail("cannot close");
    if (::rename(path_.c_str(), target_.c_str()) != 0) Fail("cannot replace");
    path_.clear();
  }

 private:
  static constexpr std::size_t kBufferSize = 1 << 20;
  static constexpr std::size_t kHandOverSize = 8 << 20;

  // Each few megabytes written are handed to the disk right away, so that the flush at the end
  // waits for the last of them only.
  void Flush() {
    WriteThrough(buffer_);
    written_ += buffer_.size();
    buffer_.clear();
    if (written_ - handed_to_disk_ >= kHandOverSize) {
      ::sync_file_range(descriptor_, static_cast<off_t>(handed_to_disk_),
                        static_cast<off_t>(written_ - handed_to_disk_), SYNC_FILE_RANGE_WRITE);
      handed_to_disk_ = written_;
    }
  }

  void WriteThrough(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) Fail("cannot write");
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw DxfError(target_.string(), 0, what + " (" + std::strerror(errno) + ")");
  }

  std::filesystem::path target_;
  std::string path_;
  std::string buffer_;
  std::size_t written_ = 0;
  std::size_t handed_to_disk_ = 0;
  int descriptor_ = -1;
};

}  // namespace

void WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<void(const ByteSink&)>& produce) {
  TemporaryFile file(target);
  produce([&file](std::string_view bytes) { file.Write(bytes); });
  file.Commit();
}

}  // namespace zav::dxf
