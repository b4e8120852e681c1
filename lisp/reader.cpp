/*
 * Turns text into AutoLISP values by recursive descent. ReadFirst and ReadAll each build a Reader,
 * whose position only moves forward; ReadExpression looks at one character and hands over to the
 * list, quote, string or atom code. Symbols are interned in the caller's table, so equal names
 * share one Symbol. Any failure throws a LispError that starts with line and column.
 */
#include "lisp/reader.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "lisp/lisp_error.h"

namespace zav::lisp {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A point is not among these, so "1.5" and "a.b" are single atoms.
bool EndsAtom(char c) {
  return IsBlank(c) || c == '(' || c == ')' || c == '\'' || c == '"' || c == ';';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An integer or real when the whole token is one; AutoLISP reads an integer literal that does
// not fit 32 bits as a real. `out_of_range` reports a real beyond the range of doubles.
std::optional<Value> NumberToken(std::string_view token, bool& out_of_range) {
  size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  size_t int_digits = 0, frac_digits = 0;
  while (i < token.size() && IsDigit(token[i])) ++i, ++int_digits;
  bool is_real = false;
  if (i < token.size() && token[i] == '.') {
    is_real = true;
    ++i;
    while (i < token.size() && IsDigit(token[i])) ++i, ++frac_digits;
  }
  // Without a digit the token is no number, so "+", "-" and "." are left to the caller, while "5."
  // and ".5" are reals.
  if (int_digits + frac_digits == 0) return std::nullopt;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    is_real = true;
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < token.size() && IsDigit(token[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  // Leftover characters make it a symbol: this is how "1+" and "1-" stay usable as function names.
  if (i != token.size()) return std::nullopt;

  // std::from_chars accepts a leading minus but not a plus.
  std::string_view unsigned_part = token[0] == '+' ? token.substr(1) : token;
  if (!is_real) {
    int64_t wide = 0;
    auto [end, ec] = std::from_chars(unsigned_part.data(), unsigned_part.data() + unsigned_part.size(), wide);
    // 2147483648 is one above the 32-bit range, so it falls through and is read again as a real,
    // while -2147483648 is still an integer.
    if (ec == std::errc() && end == unsigned_part.data() + unsigned_part.size() &&
        wide >= INT32_MIN && wide <= INT32_MAX) {
      return Value(static_cast<int32_t>(wide));
    }
  }
  double real = 0;
  auto [end, ec] = std::from_chars(unsigned_part.data(), unsigned_part.data() + unsigned_part.size(), real);
  // Lets ReadAtom refuse "1e999"; the empty result alone would make it a symbol.
  out_of_range = ec == std::errc::result_out_of_range;
  if (ec != std::errc() || end != unsigned_part.data() + unsigned_part.size()) return std::nullopt;
  return Value(real);
}

// Keeps a view of the text and a reference to the symbol table, so both must outlive the reader.
class Reader {
 public:
  Reader(std::string_view text, SymbolTable& symbols, int max_depth)
      : text_(text), symbols_(symbols), max_depth_(max_depth) {}

  // Stops right after one expression; whatever follows is neither read nor checked.
  Value ReadTop() {
    SkipBlanksAndComments();
    if (AtEnd()) return Value();
    if (Peek() == ')') Fail("extra right paren on input");
    return ReadExpression(0);
  }

  std::vector<Value> ReadEvery() {
    std::vector<Value> expressions;
    // Blanks are skipped before the end test, so trailing blanks or comments do not add a nil to
    // the result.
    for (SkipBlanksAndComments(); !AtEnd(); SkipBlanksAndComments()) expressions.push_back(ReadTop());
    return expressions;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  // The caller must have ruled out AtEnd.
  char Peek() const { return text_[pos_]; }

  [[noreturn]] void Fail(const std::string& what, ErrorKind kind = ErrorKind::kRead) const {
    // The position is counted only on failure, which spares normal reading the work. Both numbers
    // start at 1, columns count bytes, and the place is where reading stopped, not where the
    // faulty expression began.
    size_t line = 1, column = 1;
    for (size_t i = 0; i < pos_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw LispError(kind, std::to_string(line) + ":" + std::to_string(column) + ": " + what);
  }

  void SkipBlanksAndComments() {
    while (!AtEnd()) {
      char c = Peek();
      if (IsBlank(c)) {
        ++pos_;
      } else if (c == ';' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '|') {
        // The search starts after the opening pair so that its bar cannot also close the comment:
        // ";|;" is unterminated.
        size_t close = text_.find("|;", pos_ + 2);
        if (close == std::string_view::npos) Fail("unterminated comment on input");
        pos_ = close + 2;
      } else if (c == ';') {
        while (!AtEnd() && Peek() != '\n') ++pos_;
      } else {
        return;
      }
    }
  }

  // Blanks must be skipped and the end and ')' ruled out beforehand: on ')' ReadAtom would take an
  // empty name without moving on. Depth grows by one for each enclosing list or quote, which
  // bounds the recursion.
  Value ReadExpression(int depth) {
    if (depth > max_depth_) Fail("expression nested too deeply", ErrorKind::kTooDeep);
    char c = Peek();
    if (c == '(') {
      ++pos_;
      return ReadListRest(depth);
    }
    if (c == '\'') {
      ++pos_;
      SkipBlanksAndComments();
      if (AtEnd() || Peek() == ')') Fail("malformed quote on input");
      Value quoted = ReadExpression(depth + 1);
      // 'x becomes the list (QUOTE x).
      return MakeCons(Value(symbols_.Intern("QUOTE")), MakeCons(std::move(quoted), Value()));
    }
    if (c == '"') return ReadString();
    return ReadAtom();
  }

  // After the opening parenthesis: the elements, an optional ". tail", the closing one.
  Value ReadListRest(int depth) {
    ListBuilder list;
    bool empty = true;
    for (;;) {
      SkipBlanksAndComments();
      if (AtEnd()) Fail("malformed list on input");
      if (Peek() == ')') {
        ++pos_;
        return list.Build();
      }
      // Tested before reading an element, since ReadAtom refuses a lone point. Exactly one
      // expression may follow, so (a . b) is read but (a . b c) fails.
      if (IsDotToken()) {
        if (empty) Fail("invalid dotted pair on input");
        ++pos_;
        SkipBlanksAndComments();
        if (AtEnd()) Fail("malformed list on input");
        if (Peek() == ')') Fail("invalid dotted pair on input");
        list.SetTail(ReadExpression(depth + 1));
        SkipBlanksAndComments();
        if (AtEnd()) Fail("malformed list on input");
        if (Peek() != ')') Fail("invalid dotted pair on input");
        ++pos_;
        return list.Build();
      }
      list.Add(ReadExpression(depth + 1));
      empty = false;
    }
  }

  bool IsDotToken() const {
    // The point must stand alone: in (1 .5) it begins a number.
    return Peek() == '.' && (pos_ + 1 >= text_.size() || EndsAtom(text_[pos_ + 1]));
  }

  Value ReadString() {
    ++pos_;  // the opening quote
    std::string text;
    while (!AtEnd()) {
      char c = text_[pos_++];
      if (c == '"') return Value::Text(std::move(text));
      if (c != '\\') {
        text += c;
        continue;
      }
      // A backslash as the last character leaves the string open, so it ends in the failure below.
      if (AtEnd()) break;
      char e = text_[pos_++];
      switch (e) {
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case 'e': text += '\x1b'; break;
        default:
          if (e >= '0' && e <= '7') {
            // Up to three octal digits give the byte of that code.
            int code = e - '0';
            // "\101" gives 1 * 64 + 0 * 8 + 1 = 65, the letter A; a fourth digit would be ordinary
            // text. The mask keeps one byte, so "\777", 511, gives 255.
            for (int i = 0; i < 2 && !AtEnd() && Peek() >= '0' && Peek() <= '7'; ++i) {
              code = code * 8 + (text_[pos_++] - '0');
            }
            text += static_cast<char>(code & 0xFF);
          } else {
            text += e;  // \\, \" and any other escaped character stand for themselves
          }
      }
    }
    Fail("malformed string on input");
  }

  Value ReadAtom() {
    size_t start = pos_;
    while (!AtEnd() && !EndsAtom(Peek())) ++pos_;
    std::string_view token = text_.substr(start, pos_ - start);
    // Reached by a point outside the tail position of a list, such as one at top level or after a
    // quote.
    if (token == ".") Fail("invalid dotted pair on input");
    bool out_of_range = false;
    if (auto number = NumberToken(token, out_of_range)) return *number;
    if (out_of_range) Fail("number out of range on input");
    // In any case of letters this is the nil value itself, never a symbol of that name.
    if (FoldSymbolName(token) == "NIL") return Value();
    return Value(symbols_.Intern(token));
  }

  std::string_view text_;
  SymbolTable& symbols_;
  int max_depth_;
  size_t pos_ = 0;
};

}  // namespace

Value ReadFirst(std::string_view text, SymbolTable& symbols, int max_depth) {
  return Reader(text, symbols, max_depth).ReadTop();
}

std::vector<Value> ReadAll(std::string_view text, SymbolTable& symbols, int max_depth) {
  return Reader(text, symbols, max_depth).ReadEvery();
}

}  // namespace zav::lisp
