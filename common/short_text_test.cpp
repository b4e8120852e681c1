#include "common/short_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zav {
namespace {

// Texts of every length around the change from in place to the heap come back whole (bytes of
// zero and beyond ASCII included) through copies, moves and assignments between the two forms.
TEST(ShortTextTest, EveryTextComesBackWhole) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"one byte", "7"},
      {"fourteen bytes", std::string(14, 'a')},
      {"fifteen bytes: the most in place", "123456789012345"},
      {"sixteen bytes: on the heap", "1234567890123456"},
      {"zero bytes inside", std::string("a\0b\0", 4)},
      {"fifteen zero bytes", std::string(15, '\0')},
      {"beyond ASCII", "F=1.234,56 m\xC2\xB2"},
      {"long", std::string(100000, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShortText text(c.text);
    EXPECT_EQ(text.view(), c.text);
    EXPECT_EQ(text.size(), c.text.size());
    EXPECT_EQ(text.empty(), c.text.empty());
    EXPECT_EQ(text.str(), c.text);
    const ShortText copy = text;
    EXPECT_EQ(copy.view(), c.text);
    ShortText moved = std::move(text);
    EXPECT_EQ(moved.view(), c.text);
    EXPECT_TRUE(text.empty());  // NOLINT: a moved-from text is empty
    for (const Case& other : cases) {
      ShortText assigned(other.text);
      assigned = copy;
      EXPECT_EQ(assigned.view(), c.text) << other.name;
      EXPECT_EQ(copy == other.text, c.text == other.text) << other.name;
    }
  }
}

}  // namespace
}  // namespace zav
