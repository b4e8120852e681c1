// The wildcard patterns: the input is a pattern and a name, split at the first NUL byte.
// Matching never fails; a name matches itself with every character taken literally, and "*".
#include <string>

#include "embedded/wildcard.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zav;
  const std::string_view input = fuzz::Text(data, size);
  const std::size_t split = std::min(input.find('\0'), input.size());
  const std::string_view pattern = input.substr(0, split);
  const std::string_view name = split < input.size() ? input.substr(split + 1) : std::string_view();
  (void)embedded::WildcardMatch(pattern, name);
  fuzz::Check(embedded::WildcardMatch("*", name), "\"*\" matches every name");
  // Each byte but those of well-formed multi-byte characters after a backquote: the name as a
  // literal pattern.
  std::string literal;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x80) literal += '`';
    literal += name[i];
  }
  fuzz::Check(embedded::WildcardMatch(literal, name), "a name taken literally matches itself");
  return 0;
}
