// A text in sixteen bytes: up to fifteen bytes in place, longer ones on the heap. For texts kept
// per label of a map, nearly all short: the tag and the text of attributes, the texts a run wrote.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zav {

class ShortText {
 public:
  ShortText() { bytes_[kLast] = kInPlace; }
  ShortText(std::string_view text) { Set(text); }                                // NOLINT: stands for the text
  ShortText(const std::string& text) : ShortText(std::string_view(text)) {}  // NOLINT
  ShortText(const char* text) : ShortText(std::string_view(text)) {}         // NOLINT
  ShortText(const ShortText& other) { Set(other.view()); }
  ShortText(ShortText&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kLast] = kInPlace;
  }
  ShortText& operator=(ShortText other) noexcept {
    std::swap(bytes_, other.bytes_);
    return *this;
  }
  ~ShortText() {
    if (OnHeap()) delete[] Heap();
  }

  std::string_view view() const {
    return OnHeap() ? std::string_view(Heap(), HeapSize()) : std::string_view(bytes_, kInPlace - bytes_[kLast]);
  }
  operator std::string_view() const { return view(); }  // NOLINT: reads as the text
  std::string str() const { return std::string(view()); }
  std::size_t size() const { return view().size(); }
  bool empty() const { return size() == 0; }

  // One for each kind of text, so that no comparison needs a conversion.
  friend bool operator==(const ShortText& a, const ShortText& b) { return a.view() == b.view(); }
  friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const ShortText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const ShortText& a, const char* b) { return a.view() == b; }

 private:
  // In place: the bytes, and in the last byte how many of the fifteen are unused. On the heap:
  // the address and the size, and kOnHeap in the last byte.
  static constexpr std::size_t kLast = 15;
  static constexpr char kInPlace = 15;
  static constexpr char kOnHeap = -1;

  bool OnHeap() const { return bytes_[kLast] == kOnHeap; }
  char* Heap() const {
    char* text;
    std::memcpy(&text, bytes_, sizeof text);
    return text;
  }
  uint32_t HeapSize() const {
    uint32_t size;
    std::memcpy(&size, bytes_ + 8, sizeof size);
    return size;
  }
  void Set(std::string_view text) {
    if (text.size() <= static_cast<std::size_t>(kInPlace)) {
      std::memcpy(bytes_, text.data(), text.size());
      bytes_[kLast] = static_cast<char>(kInPlace - static_cast<char>(text.size()));
      return;
    }
    if (text.size() > UINT32_MAX) throw std::length_error("a text of more than 4 GiB");
    char* heap = new char[text.size()];
    std::memcpy(heap, text.data(), text.size());
    const auto size = static_cast<uint32_t>(text.size());
    std::memcpy(bytes_, &heap, sizeof heap);
    std::memcpy(bytes_ + 8, &size, sizeof size);
    bytes_[kLast] = kOnHeap;
  }

  char bytes_[16];
};

static_assert(sizeof(ShortText) == 16);

}  // namespace zav
