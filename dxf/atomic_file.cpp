#include "dxf/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

  // Small pieces are gathered so that a document with many edited tags costs few system calls.
  void Write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kBufferSize) Flush();
    if (bytes.size() >= kBufferSize) WriteThrough(bytes);
    else buffer_ += bytes;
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

  void Flush() {
    WriteThrough(buffer_);
    buffer_.clear();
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
