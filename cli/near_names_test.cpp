#include "cli/near_names.h"

#include <gtest/gtest.h>

namespace zav::cli {
namespace {

using Names = std::vector<std::string>;

TEST(NearNames, SuggestsWhatAUserMeant) {
  const Names layers{"0", "PARZELLEN", "GEBAEUDE", "Flurst\xC3\xBC" "cke", "Beschriftung", "PARZ_ALT"};
  struct Case {
    const char* wanted;
    Names near;
  } cases[] = {
      {"PARZELEN", {"PARZELLEN"}},                          // one letter missing
      {"parzellen", {"PARZELLEN"}},                         // case only
      {"FLURST\xC3\x9C" "CKE", {"Flurst\xC3\xBC" "cke"}},    // umlaut in the other case
      {"Flurstuecke", {"Flurst\xC3\xBC" "cke"}},             // ue typed for the umlaut
      {"PARZ", {"PARZ_ALT", "PARZELLEN"}},                  // a part of the names
      {"Strassen", {}},
      {"  ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    EXPECT_EQ(NearNames(c.wanted, layers), c.near);
  }
}

TEST(NearNames, StopsAtTheLimit) {
  EXPECT_EQ(NearNames("L", {"L1", "L2", "L3", "L4"}, 2), (Names{"L1", "L2"}));
}

}  // namespace
}  // namespace zav::cli
