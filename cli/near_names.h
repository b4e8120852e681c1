// Names that look like the one a user typed: the same letters in another case, one containing
// the other, or a few typing mistakes away. Used to suggest the layer or block meant.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zav::cli {

// At most `limit` of `candidates`, the closest first (ties in the candidates' order).
std::vector<std::string> NearNames(std::string_view wanted, const std::vector<std::string>& candidates,
                                   std::size_t limit = 5);

}  // namespace zav::cli
