#include "cli/near_names.h"

#include <algorithm>
#include <cstdint>

#include "common/text.h"

namespace zav::cli {
namespace {

// The code points of a UTF-8 text in upper case, so that "ä" and "Ä" count as one letter.
std::u32string Letters(std::string_view text) {
  std::string upper = ToUpper(text);
  std::u32string letters;
  for (std::size_t i = 0; i < upper.size();) {
    auto byte = static_cast<unsigned char>(upper[i]);
    int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? byte : byte & (0x7F >> length);
    for (int k = 1; k < length && i + k < upper.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(upper[i + k]) & 0x3F);
    }
    letters += code;
    i += length;
  }
  return letters;
}

std::size_t EditDistance(const std::u32string& a, const std::u32string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> NearNames(std::string_view wanted, const std::vector<std::string>& candidates,
                                   std::size_t limit) {
  std::u32string target = Letters(Trim(wanted));
  if (target.empty()) return {};
  // About one typing mistake in three letters, and at least one.
  std::size_t tolerance = std::max<std::size_t>(1, target.size() / 3);
  struct Near {
    std::size_t score;     // the distance, 1 for a name that contains the other
    std::size_t distance;  // breaks ties
    std::size_t order;
  };
  std::vector<Near> near;
  const std::string wanted_upper = ToUpper(Trim(wanted));
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    // A name with more bytes than four per letter in reach cannot be a few mistakes away: it is
    // near only by containing the name wanted (and is not decoded, which for a long name takes long).
    if (candidates[k].size() > 4 * (target.size() + tolerance)) {
      if (ToUpper(candidates[k]).find(wanted_upper) != std::string::npos) near.push_back({1, candidates[k].size(), k});
      continue;
    }
    std::u32string name = Letters(candidates[k]);
    if (name.empty()) continue;
    std::size_t distance = EditDistance(target, name);
    bool contains = name.find(target) != std::u32string::npos || target.find(name) != std::u32string::npos;
    std::size_t score = contains ? std::min<std::size_t>(distance, 1) : distance;
    if (score <= tolerance) near.push_back({score, distance, k});
  }
  std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) {
    return a.score != b.score ? a.score < b.score : a.distance < b.distance;
  });
  std::vector<std::string> names;
  for (std::size_t k = 0; k < near.size() && names.size() < limit; ++k) names.push_back(candidates[near[k].order]);
  return names;
}

}  // namespace zav::cli
