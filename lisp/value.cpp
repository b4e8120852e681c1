#include "lisp/value.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "lisp/copy_bytes.h"
#include "lisp/lisp_error.h"
#include "lisp/node.h"

namespace zav::lisp {

namespace {

// Cells and string buffers are the allocations of every evaluation step; freed blocks are
// kept on a list of this thread for the next ones. A block may be freed on another thread
// than the one that made it: it then joins that thread's list.
constexpr size_t kBlockSize = 64;
constexpr size_t kMaxFreeBlocks = size_t{1} << 16;
static_assert(sizeof(Cons) <= kBlockSize && sizeof(StringBuffer) <= kBlockSize);

struct FreeBlock {
  FreeBlock* next;
};
thread_local FreeBlock* free_blocks = nullptr;
thread_local size_t free_block_count = 0;
thread_local bool blocks_drained = false;  // the thread is ending: blocks go back at once
thread_local int64_t live_bytes = 0;  // may go below 0 where data made elsewhere is freed

struct BlockListDrain {
  ~BlockListDrain() {
    blocks_drained = true;
    while (free_blocks) {
      FreeBlock* block = free_blocks;
      free_blocks = block->next;
      ::operator delete(block);
    }
    free_block_count = 0;
  }
};

void* AllocateBlock() {
  live_bytes += static_cast<int64_t>(kBlockSize);
  if (FreeBlock* block = free_blocks) {
    free_blocks = block->next;
    --free_block_count;
    return block;
  }
  return ::operator new(kBlockSize);
}

void FreeBlockMemory(void* memory) {
  live_bytes -= static_cast<int64_t>(kBlockSize);
  if (blocks_drained || free_block_count >= kMaxFreeBlocks) {
    ::operator delete(memory);
    return;
  }
  if (free_block_count == 0) {
    thread_local BlockListDrain drain;  // frees the list when the thread ends
  }
  auto* block = static_cast<FreeBlock*>(memory);
  block->next = free_blocks;
  free_blocks = block;
  ++free_block_count;
}

}  // namespace

int64_t LiveDataBytes() { return live_bytes; }

namespace {

// The heap storage of the last long text let go on this thread, kept for the next text that
// grows long: a text built up piece by piece, as the points of an outline are, would otherwise
// pass through a dozen sizes each time, and the holes they leave among longer-lived blocks keep
// the thread's heap from giving its memory back.
constexpr size_t kSpareFrom = 16 * 1024;
constexpr size_t kSpareUpTo = 4 * 1024 * 1024;
thread_local char* spare_data = nullptr;
thread_local size_t spare_capacity = 0;
thread_local bool spare_drained = false;  // the thread is ending: storage goes back at once

struct SpareDrain {
  ~SpareDrain() {
    spare_drained = true;
    std::free(spare_data);
    spare_data = nullptr;
    spare_capacity = 0;
  }
};

// Keeps `data` as the spare, or frees it.
void LetGoOfText(char* data, size_t capacity) {
  if (spare_drained || capacity < kSpareFrom || capacity > kSpareUpTo || capacity <= spare_capacity) {
    std::free(data);
    return;
  }
  thread_local SpareDrain drain;  // frees the spare when the thread ends
  std::free(spare_data);
  spare_data = data;
  spare_capacity = capacity;
}

// Makes room for `extra` more bytes after `used`, keeping the bytes written so far. A text
// on the heap grows into the spare where it is large enough, else by realloc, which moves the
// pages of a large one instead of copying it.
void Reserve(StringBuffer& buffer, size_t extra) {
  if (buffer.capacity - buffer.used >= extra) return;
  size_t capacity = std::max(buffer.used + extra, 2 * buffer.capacity);
  const bool on_heap = buffer.data != buffer.inline_data;
  char* data = nullptr;
  if (capacity >= kSpareFrom && spare_capacity >= capacity) {
    data = std::exchange(spare_data, nullptr);
    capacity = std::exchange(spare_capacity, 0);
    std::memcpy(data, buffer.data, buffer.used);
    if (on_heap) std::free(buffer.data);
  } else {
    data = static_cast<char*>(on_heap ? std::realloc(buffer.data, capacity) : std::malloc(capacity));
    if (data == nullptr) throw std::bad_alloc();
    if (!on_heap) std::memcpy(data, buffer.data, buffer.used);
  }
  if (on_heap) live_bytes -= static_cast<int64_t>(buffer.capacity);
  live_bytes += static_cast<int64_t>(capacity);
  buffer.data = data;
  buffer.capacity = capacity;
}

}  // namespace

void* StringBuffer::operator new(size_t) { return AllocateBlock(); }
void StringBuffer::operator delete(void* block) { FreeBlockMemory(block); }
void* Cons::operator new(size_t) { return AllocateBlock(); }
void Cons::operator delete(void* cell) { FreeBlockMemory(cell); }

namespace {

// A buffer holding a copy of `text`; null for the empty text.
StringBuffer* NewBuffer(std::string_view text) {
  if (text.empty()) return nullptr;
  auto* buffer = new StringBuffer();
  Reserve(*buffer, text.size());
  CopyBytes(buffer->data, text.data(), text.size());
  buffer->used = text.size();
  return buffer;
}

}  // namespace

String::String(std::string_view text) : buffer_(NewBuffer(text)), size_(text.size()) {}

String::String(const String& other) : buffer_(other.buffer_), size_(other.size_) {
  if (buffer_) ++buffer_->holders;
}

String::String(String&& other) noexcept : buffer_(other.buffer_), size_(other.size_) {
  other.buffer_ = nullptr;
  other.size_ = 0;
}

String& String::operator=(String other) noexcept {
  std::swap(buffer_, other.buffer_);
  std::swap(size_, other.size_);
  return *this;
}

namespace {

void FreeBuffer(StringBuffer* buffer) {
  if (buffer->data != buffer->inline_data) {
    live_bytes -= static_cast<int64_t>(buffer->capacity);
    LetGoOfText(buffer->data, buffer->capacity);
  }
  delete buffer;
}

}  // namespace

String::~String() {
  if (buffer_ && --buffer_->holders == 0) FreeBuffer(buffer_);
}

String String::Append(std::span<const Value> tails) const {
  size_t extra = 0;
  for (const Value& tail : tails) extra += tail.TextView().size();
  if (extra == 0) return *this;
  String result;
  if (buffer_ && buffer_->used == size_) {
    // This view ends where the buffer ends: grow the buffer in place. The tails' texts are
    // read after the growth, so that a tail sharing this buffer is read from its new place.
    Reserve(*buffer_, extra);
    for (const Value& value : tails) {
      const std::string_view tail = value.TextView();
      if (tail.empty()) continue;  // an empty view may have no data at all
      CopyBytes(buffer_->data + buffer_->used, tail.data(), tail.size());
      buffer_->used += tail.size();
    }
    result.buffer_ = buffer_;
    ++buffer_->holders;
  } else {
    auto* grown = new StringBuffer();
    Reserve(*grown, size_ + extra);
    if (size_ > 0) CopyBytes(grown->data, buffer_->data, size_);
    grown->used = size_;
    for (const Value& value : tails) {
      const std::string_view tail = value.TextView();
      if (tail.empty()) continue;
      CopyBytes(grown->data + grown->used, tail.data(), tail.size());
      grown->used += tail.size();
    }
    result.buffer_ = grown;
  }
  result.size_ = size_ + extra;
  return result;
}

Function::Function() { live_bytes += static_cast<int64_t>(sizeof(Function)); }
Function::~Function() { live_bytes -= static_cast<int64_t>(sizeof(Function)); }

Value::Value(String s) : type_(Type::kString) {
  shared_ = s.buffer_;
  size_ = s.size_;
  s.buffer_ = nullptr;
  s.size_ = 0;
}

Value Value::Text(std::string_view text) {
  Value v;
  v.type_ = Type::kString;
  v.shared_ = NewBuffer(text);
  v.size_ = text.size();
  return v;
}

String Value::AsString() const {
  String text;
  text.buffer_ = static_cast<StringBuffer*>(const_cast<Shared*>(shared_));
  text.size_ = size_;
  if (text.buffer_) ++text.buffer_->holders;
  return text;
}

void Value::Destroy() {
  switch (type_) {
    case Type::kString: FreeBuffer(static_cast<StringBuffer*>(const_cast<Shared*>(shared_))); break;
    case Type::kList: delete static_cast<const Cons*>(shared_); break;
    case Type::kFunction: delete static_cast<const Function*>(shared_); break;
    default: break;
  }
  type_ = Type::kNil;
  bits_ = 0;
}

Cons* Value::TakeUniqueCons() {
  if (type_ != Type::kList || shared_->holders != 1) return nullptr;
  Cons* taken = static_cast<Cons*>(const_cast<Shared*>(shared_));
  type_ = Type::kNil;
  bits_ = 0;
  return taken;
}

namespace {

// Cells whose car held the last hold of a list, freed by the outermost ~Cons.
thread_local size_t pending_cells = 0;
thread_local bool draining_cells = false;
std::vector<Cons*>& PendingCells() {
  thread_local std::vector<Cons*> pending;
  return pending;
}

}  // namespace

Cons::~Cons() {
  // No list is freed by recursion, so that no list overflows the stack: the rest of a list is
  // freed in a loop here, a nested list in the car is queued for the outermost destructor.
  if (Cons* c = car.TakeUniqueCons()) {
    PendingCells().push_back(c);
    ++pending_cells;
  }
  for (Cons* next = cdr.TakeUniqueCons(); next != nullptr;) {
    Cons* after = next->cdr.TakeUniqueCons();
    delete next;  // its cdr is nil now; a list in its car is queued
    next = after;
  }
  if (draining_cells || pending_cells == 0) return;
  draining_cells = true;
  std::vector<Cons*>& pending = PendingCells();
  while (!pending.empty()) {
    Cons* next = pending.back();
    pending.pop_back();
    --pending_cells;
    delete next;
  }
  draining_cells = false;
}

Value MakeList(std::span<const Value> elements) {
  ListBuilder list;
  for (const Value& element : elements) list.Add(element);
  return list.Build();
}

void ListBuilder::Add(Value element) {
  Cons* cell = new Cons(std::move(element), Value());
  if (last_) {
    last_->cdr = Value::Adopt(cell);
  } else {
    head_ = Value::Adopt(cell);
  }
  last_ = cell;
}

void ListBuilder::SetTail(Value tail) {
  if (last_) {
    last_->cdr = std::move(tail);
  } else {
    head_ = std::move(tail);
  }
}

bool Eq(const Value& a, const Value& b) {
  if (a.GetType() != b.GetType()) return false;
  switch (a.GetType()) {
    case Type::kNil: return true;
    case Type::kInt: return a.AsInt() == b.AsInt();
    case Type::kReal: return a.AsReal() == b.AsReal();
    case Type::kString: return a.AsString().SameStorage(b.AsString());
    case Type::kSymbol: return a.AsSymbol() == b.AsSymbol();
    case Type::kList: return &a.AsCons() == &b.AsCons();
    case Type::kEntity: return a.AsEntity() == b.AsEntity();
    case Type::kFunction: return &a.AsFunction() == &b.AsFunction();
  }
  return false;
}

namespace {
bool EqualAt(const Value& a, const Value& b, double fuzz, int depth_left) {
  if (a.IsNumber() && b.IsNumber()) {
    if (a.GetType() == Type::kInt && b.GetType() == Type::kInt) {
      return std::abs(static_cast<double>(a.AsInt()) - b.AsInt()) <= fuzz;
    }
    return std::abs(a.AsNumber() - b.AsNumber()) <= fuzz;
  }
  if (a.GetType() != b.GetType()) return false;
  if (a.IsString()) return a.AsString().View() == b.AsString().View();
  if (!a.IsCons()) return Eq(a, b);
  if (depth_left <= 0) throw LispError(ErrorKind::kTooDeep, "nesting too deep in equal");
  // The tails are followed in a loop, the heads by recursion: only nesting costs depth.
  const Value* x = &a;
  const Value* y = &b;
  while (x->IsCons() && y->IsCons()) {
    if (&x->AsCons() == &y->AsCons()) return true;
    if (!EqualAt(x->AsCons().car, y->AsCons().car, fuzz, depth_left - 1)) return false;
    x = &x->AsCons().cdr;
    y = &y->AsCons().cdr;
  }
  return EqualAt(*x, *y, fuzz, depth_left - 1);
}
}  // namespace

bool Equal(const Value& a, const Value& b, double fuzz, int max_depth) {
  return EqualAt(a, b, fuzz, max_depth);
}

}  // namespace zav::lisp
