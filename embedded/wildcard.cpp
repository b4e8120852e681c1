/*
 * Matches text against a wildcard pattern holding one or more comma-separated alternatives,
 * succeeding at the first that fits. Both strings are upper-cased and then decoded to code points,
 * so case is ignored and '?' consumes a whole character rather than a byte. The pattern is split
 * first, with escapes left in place, and each piece then runs through a matcher that keeps no
 * state between calls.
 */
#include "embedded/wildcard.h"

#include <string>
#include <vector>

#include "common/text.h"

namespace zav::embedded {
namespace {

// A byte that does not begin a well-formed UTF-8 character (overlong forms, surrogates and
// values beyond U+10FFFF included) stands for itself as U+DC80..U+DCFF, a code point no
// well-formed text decodes to: so it never acts as a pattern character ("\xC0\xAC" is not a
// comma) and never equals a real character.
char32_t LoneByte(unsigned char byte) { return 0xDC00 | byte; }

std::u32string Decode(std::string_view text) {
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    // A multi-byte character cut off by the end of the text fails here, which keeps the reads of
    // text[i + k] below in bounds. The (extra == 0) term lets a one-byte character in last place
    // pass.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0)) {
      out.push_back(LoneByte(lead));
      ++i;
      continue;
    }
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (next & 0x3F);
    }
    // Only the lead byte is consumed on failure, so the bytes after it are tried again as leads:
    // "\xC0\xAC" computes 0x2C, below the 0x80 minimum, and becomes two lone bytes.
    if (!valid || c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(LoneByte(lead));
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

bool IsLetter(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  // Accented Latin letters count, but the multiplication and division signs inside that range do
  // not.
  return c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7;
}

// One alternative: matches text[t..] against pattern[p..].
class Alternative {
 public:
  explicit Alternative(std::u32string pattern) : pattern_(std::move(pattern)) {}

  // On a mismatch the latest '*' swallows one more character and matching resumes behind it. Going
  // back to earlier stars is unnecessary because every other element consumes exactly one
  // character. With "*AB" on "AAB", B fails on the second A, the star takes the first A, and the
  // rest fits.
  bool Matches(const std::u32string& text) const {
    std::size_t p = 0, t = 0;
    std::size_t star_p = std::u32string::npos, star_t = 0;
    while (t < text.size()) {
      if (p < pattern_.size() && pattern_[p] == '*') {
        star_p = ++p;
        star_t = t;
        continue;
      }
      std::size_t after = 0;
      if (p < pattern_.size() && One(p, text[t], after)) {
        p = after;
        ++t;
        continue;
      }
      if (star_p == std::u32string::npos) return false;
      p = star_p;
      t = ++star_t;
    }
    while (p < pattern_.size() && pattern_[p] == '*') ++p;
    return p == pattern_.size();
  }

 private:
  // Whether the element at p matches c; `after` is where the next element starts.
  bool One(std::size_t p, char32_t c, std::size_t& after) const {
    const char32_t e = pattern_[p];
    after = p + 1;
    switch (e) {
      case '?': return true;
      case '#': return IsDigit(c);
      case '@': return IsLetter(c);
      case '.': return !IsDigit(c) && !IsLetter(c);
      case '`':
        // A backquote that ends the pattern has nothing to escape and stands for itself.
        if (p + 1 < pattern_.size()) {
          after = p + 2;
          return pattern_[p + 1] == c;
        }
        return c == '`';
      case '[': return Set(p, c, after);
      default: return e == c;
    }
  }

  // [abc], [a-z], [~abc]; an unclosed bracket is a literal '['.
  bool Set(std::size_t p, char32_t c, std::size_t& after) const {
    std::size_t i = p + 1;
    bool negated = false;
    if (i < pattern_.size() && pattern_[i] == '~') {
      negated = true;
      ++i;
    }
    bool found = false;
    bool first = true;
    for (; i < pattern_.size(); ++i) {
      // A ']' directly after '[' or '[~' is a member, not the end, so "[]]" matches ']'.
      if (pattern_[i] == ']' && !first) {
        after = i + 1;
        return found != negated;
      }
      first = false;
      char32_t low = pattern_[i];
      if (low == '`' && i + 1 < pattern_.size()) low = pattern_[++i];
      char32_t high = low;
      // A '-' just before the closing bracket is an ordinary member: "[A-]" matches 'A' or '-'.
      if (i + 2 < pattern_.size() && pattern_[i + 1] == '-' && pattern_[i + 2] != ']') {
        high = pattern_[i + 2];
        // Steps over the backquote of an escaped upper bound, so that i ends on the bound itself.
        if (high == '`' && i + 3 < pattern_.size()) high = pattern_[++i + 2];
        i += 2;
      }
      if (c >= low && c <= high) found = true;
    }
    after = p + 1;
    return c == '[';
  }

  std::u32string pattern_;
};

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view text) {
  const std::u32string p = Decode(ToUpper(pattern));
  const std::u32string t = Decode(ToUpper(text));
  // Split at commas that are neither escaped nor inside brackets.
  std::u32string current;
  bool in_brackets = false;
  auto check = [&](const std::u32string& alternative) {
    // The negation covers this alternative alone: "~A*,AB" still accepts "AB" through its second
    // part.
    if (!alternative.empty() && alternative[0] == '~') {
      return !Alternative(alternative.substr(1)).Matches(t);
    }
    return Alternative(alternative).Matches(t);
  };
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char32_t c = p[i];
    // The backquote is copied along with its character because the matcher interprets the escape
    // again.
    if (c == '`' && i + 1 < p.size()) {
      current.push_back(c);
      current.push_back(p[++i]);
      continue;
    }
    if (c == '[') in_brackets = true;
    if (c == ']') in_brackets = false;
    if (c == ',' && !in_brackets) {
      if (check(current)) return true;
      current.clear();
      continue;
    }
    current.push_back(c);
  }
  // The last alternative has no comma behind it; an empty one matches only empty text.
  return check(current);
}

}  // namespace zav::embedded
