#include "lisp/value.h"

#include <cmath>

#include "lisp/lisp_error.h"

namespace zav::lisp {

String::String(std::string text)
    : buffer_(text.empty() ? nullptr : std::make_shared<std::string>(std::move(text))),
      size_(buffer_ ? buffer_->size() : 0) {}

std::string_view String::View() const {
  return buffer_ ? std::string_view(buffer_->data(), size_) : std::string_view();
}

String String::Append(std::string_view tail) const {
  if (tail.empty()) return *this;
  String result;
  if (buffer_ && buffer_->size() == size_) {
    // This view ends where the buffer ends: grow the buffer in place. A tail that lies in
    // the buffer itself is copied first, since growing may move the buffer.
    const char* data = buffer_->data();
    if (tail.data() >= data && tail.data() < data + buffer_->size()) {
      std::string copy(tail);
      buffer_->append(copy);
    } else {
      buffer_->append(tail);
    }
    result.buffer_ = buffer_;
  } else {
    auto grown = std::make_shared<std::string>();
    grown->reserve(size_ + tail.size());
    grown->append(View());
    grown->append(tail);
    result.buffer_ = std::move(grown);
  }
  result.size_ = size_ + tail.size();
  return result;
}

std::shared_ptr<Cons> Value::TakeUniqueCons() {
  auto* cons = std::get_if<std::shared_ptr<Cons>>(&data_);
  if (!cons || cons->use_count() != 1) return nullptr;
  auto taken = std::move(*cons);
  data_ = std::monostate();
  return taken;
}

Cons::~Cons() {
  // Conses freed while another ~Cons is running are queued here instead of being freed
  // recursively; the outermost destructor drains the queue.
  thread_local std::vector<std::shared_ptr<Cons>> pending;
  thread_local bool draining = false;
  if (auto c = car.TakeUniqueCons()) pending.push_back(std::move(c));
  if (auto c = cdr.TakeUniqueCons()) pending.push_back(std::move(c));
  if (draining) return;
  draining = true;
  while (!pending.empty()) {
    auto next = std::move(pending.back());
    pending.pop_back();
    next.reset();  // runs ~Cons of `next`, which queues its own children
  }
  draining = false;
}

Value MakeCons(Value car, Value cdr) {
  return Value(std::make_shared<Cons>(std::move(car), std::move(cdr)));
}

Value MakeList(std::span<const Value> elements) {
  ListBuilder list;
  for (const Value& element : elements) list.Add(element);
  return list.Build();
}

void ListBuilder::Add(Value element) {
  auto cell = std::make_shared<Cons>(std::move(element), Value());
  Cons* raw = cell.get();
  if (last_) {
    last_->cdr = Value(std::move(cell));
  } else {
    head_ = Value(std::move(cell));
  }
  last_ = raw;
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
