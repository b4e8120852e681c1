#include "run/handle_text.h"

namespace zav {
namespace {

// The number of a handle in the usual spelling, or kNotANumber when the text is spelt otherwise
// (the number would not give the same text back) or is too long for a number.
constexpr uint64_t kNotANumber = uint64_t{1} << 63;

uint64_t NumberOf(std::string_view text) {
  if (text.empty() || text.size() > 16 || text[0] == '0') return kNotANumber;
  uint64_t number = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return kNotANumber;
    number = number << 4 | static_cast<uint64_t>(digit);
  }
  return number;
}

}  // namespace

HandleText::HandleText(std::string_view text) {
  if (text.empty()) return;
  const uint64_t number = NumberOf(text);
  if (number < kEmpty) {
    bits_ = number;
    return;
  }
  OnHeap(text);
}

HandleText::HandleText(const HandleText& other) : bits_(other.bits_) {
  if (const std::string* text = other.Heap()) OnHeap(*text);
}

void HandleText::OnHeap(std::string_view text) {
  bits_ = kOnHeap | static_cast<uint64_t>(reinterpret_cast<uintptr_t>(new std::string(text)));
}

HandleText::~HandleText() { delete Heap(); }

const std::string* HandleText::Heap() const {
  if (!(bits_ & kOnHeap)) return nullptr;
  return reinterpret_cast<const std::string*>(static_cast<uintptr_t>(bits_ & ~kOnHeap));
}

std::string HandleText::Text() const {
  if (const std::string* text = Heap()) return *text;
  if (bits_ == kEmpty) return {};
  char digits[16];
  int size = 0;
  uint64_t number = bits_;
  do {
    digits[size++] = "0123456789ABCDEF"[number & 15];
    number >>= 4;
  } while (number);
  std::string text(static_cast<std::size_t>(size), '0');
  for (int i = 0; i < size; ++i) text[static_cast<std::size_t>(i)] = digits[size - 1 - i];
  return text;
}

}  // namespace zav
