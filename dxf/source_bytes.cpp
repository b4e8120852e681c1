/*
 * Maps a regular file read-only, or reads other sources into a buffer, and keeps one pointer and
 * size that serve both. While a pass runs, ReadingAt moves a shared mark forward and drops the
 * pages well behind it; LetGo drops them all at the end and sets the mark back to 0. Dropped pages
 * are read from the file again when touched, which is why CheckUnchanged compares the file,
 * through the descriptor kept open, with its state at opening.
 */
#include "dxf/source_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "dxf/dxf_error.h"

namespace zav::dxf {
namespace {

// How far the place being read moves on before the pages behind it are let go, and how much
// stays mapped behind it then (readers on other threads may be a little behind).
constexpr std::size_t kStep = std::size_t{1} << 20;
constexpr std::size_t kBehind = std::size_t{2} << 20;

std::size_t PageSize() {
  static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

[[noreturn]] void Fail(const std::filesystem::path& path, const char* what) {
  throw DxfError(path.string(), 0, std::string(what) + " (" + std::strerror(errno) + ")");
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

// Owns the descriptor and the mapping, so an exception halfway through Open releases what was
// taken up to then.
struct SourceBytes::Mapping {
  int descriptor = -1;
  struct stat opened {};
  void* base = nullptr;  // none for an empty file
  std::size_t size = 0;
  std::atomic<std::size_t> mark{0};  // where the pages were last let go

  ~Mapping() {
    if (base) ::munmap(base, size);
    if (descriptor >= 0) ::close(descriptor);
  }

  void LetGo(std::size_t begin, std::size_t end) const {
    const std::size_t page = PageSize();
    // Rounded outwards to whole pages, as madvise needs a page-aligned start: with 4096-byte
    // pages, 5000 to 9000 becomes 4096 to 12288, cut at the file's size.
    begin = begin / page * page;
    end = std::min(size, (end + page - 1) / page * page);
    if (begin < end) ::madvise(static_cast<char*>(base) + begin, end - begin, MADV_DONTNEED);
  }
};

SourceBytes::SourceBytes(SourceBytes&&) noexcept = default;
SourceBytes& SourceBytes::operator=(SourceBytes&&) noexcept = default;
SourceBytes::~SourceBytes() = default;

SourceBytes SourceBytes::Open(const std::filesystem::path& path) {
  auto mapping = std::make_unique<Mapping>();
  mapping->descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (mapping->descriptor < 0) Fail(path, "cannot open the file");
  if (::fstat(mapping->descriptor, &mapping->opened) != 0) Fail(path, "cannot read the file");
  if (S_ISDIR(mapping->opened.st_mode)) {
    // fstat succeeded, so errno is set by hand for the message.
    errno = EISDIR;
    Fail(path, "cannot read the file");
  }
  SourceBytes source;
  const auto size = static_cast<std::size_t>(mapping->opened.st_size);
  if (S_ISREG(mapping->opened.st_mode)) {
    if (size > 0) {
      void* base = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, mapping->descriptor, 0);
      if (base == MAP_FAILED) Fail(path, "cannot read the file");
      mapping->base = base;
      mapping->size = size;
      ::posix_fadvise(mapping->descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    source.data_ = static_cast<const char*>(mapping->base);
    source.size_ = mapping->size;
    source.mapping_ = std::move(mapping);
    return source;
  }
  // Not a regular file (a device, say): read what it says it holds, into a buffer of its own.
  source.buffer_.resize(size);
  std::size_t done = 0;
  // read may give fewer bytes than asked for, so it is repeated; 0 means the end, and the buffer
  // is then cut to what came.
  while (done < size) {
    ssize_t got = ::read(mapping->descriptor, source.buffer_.data() + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(path, "cannot read the file");
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  source.buffer_.resize(done);
  source.data_ = source.buffer_.data();
  source.size_ = done;
  return source;
}

SourceBytes SourceBytes::Copy(std::string_view bytes) {
  SourceBytes source;
  source.buffer_.resize(bytes.size());
  if (!bytes.empty()) std::memcpy(source.buffer_.data(), bytes.data(), bytes.size());
  source.data_ = source.buffer_.data();
  source.size_ = bytes.size();
  return source;
}

void SourceBytes::ReadingAt(std::size_t offset) const {
  if (!mapping_ || !mapping_->base) return;
  // Relaxed order is enough: the mark guards no data, and a stale one only shifts when pages are
  // dropped.
  const std::size_t mark = mapping_->mark.load(std::memory_order_relaxed);
  if (offset < mark) {
    // A new pass from further back: the pages behind it were let go at the end of the last one.
    if (mark - offset >= kStep) mapping_->mark.store(offset, std::memory_order_relaxed);
    return;
  }
  if (offset - mark < kStep) return;
  // With the mark at 4 MiB and the offset at 5 MiB, the mark moves to 5 MiB and the first 3 MiB
  // are dropped.
  mapping_->mark.store(offset, std::memory_order_relaxed);
  mapping_->LetGo(0, offset > kBehind ? offset - kBehind : 0);
}

void SourceBytes::LetGo() const {
  if (!mapping_ || !mapping_->base) return;
  mapping_->LetGo(0, mapping_->size);
  mapping_->mark.store(0, std::memory_order_relaxed);
}

void SourceBytes::LetGo(std::size_t begin, std::size_t end) const {
  if (!mapping_ || !mapping_->base) return;
  const std::size_t page = PageSize();
  // Rounded inwards, so that pages shared with neighbouring bytes stay: with 4096-byte pages, 5000
  // to 13000 drops 8192 to 12288.
  mapping_->LetGo((begin + page - 1) / page * page, end / page * page);
}

void SourceBytes::CheckUnchanged(const std::string& file_name) const {
  if (!mapping_) return;
  struct stat now {};
  // Asks the descriptor, not the path, so it is the mapped file that is checked even if another
  // one now has its name.
  if (::fstat(mapping_->descriptor, &now) != 0 || !SameFile(now, mapping_->opened))
    throw DxfError(file_name, 0, "expected the file unchanged since it was read, found it changed on disk");
}

}  // namespace zav::dxf
