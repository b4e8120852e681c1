// A handle as a host gives it, kept in eight bytes: the usual upper-case hexadecimal text without
// leading zeros ("1A2F") as its number, any other text (a host that spells handles otherwise) on
// the heap. A run's record holds several handles per outline of a map of a million parcels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zav {

class HandleText {
 public:
  HandleText() = default;
  HandleText(std::string_view text);  // NOLINT: stands for the text
  HandleText(const std::string& text) : HandleText(std::string_view(text)) {}  // NOLINT
  HandleText(const char* text) : HandleText(std::string_view(text)) {}         // NOLINT
  HandleText(const HandleText& other);
  HandleText(HandleText&& other) noexcept : bits_(other.bits_) { other.bits_ = kEmpty; }
  HandleText& operator=(HandleText other) noexcept {
    std::swap(bits_, other.bits_);
    return *this;
  }
  ~HandleText();

  std::string Text() const;
  operator std::string() const { return Text(); }  // NOLINT: reads as the text it stands for
  bool empty() const { return bits_ == kEmpty; }

  friend bool operator==(const HandleText& a, const HandleText& b) {
    return a.Heap() || b.Heap() ? a.Text() == b.Text() : a.bits_ == b.bits_;
  }

 private:
  // Top bit clear: the handle's number, or kEmpty for the empty text. Top bit set: the rest is
  // a pointer to the text.
  static constexpr uint64_t kOnHeap = uint64_t{1} << 63;
  static constexpr uint64_t kEmpty = kOnHeap - 1;
  const std::string* Heap() const;
  void OnHeap(std::string_view text);

  uint64_t bits_ = kEmpty;
};

}  // namespace zav
