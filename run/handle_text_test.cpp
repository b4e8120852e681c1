#include "run/handle_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zav {
namespace {

// Every text comes back as given, whether it is kept as a number or on the heap, and through
// copies and moves; two handles are equal exactly when their texts are.
TEST(HandleTextTest, EveryTextComesBackAsGiven) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"one digit", "A"},
      {"usual", "1A2F"},
      {"above 32 bits", "1234567890AB"},
      {"sixteen digits, top bit clear", "7FFFFFFFFFFFFFFE"},
      {"the number that means empty", "7FFFFFFFFFFFFFFF"},
      {"sixteen digits, top bit set", "FFFFFFFFFFFFFFFF"},
      {"seventeen digits", "10000000000000000"},
      {"leading zero", "02A"},
      {"zero", "0"},
      {"lower case", "2a"},
      {"not hexadecimal", "H1"},
      {"a long text", std::string(100, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HandleText handle(c.text);
    EXPECT_EQ(handle.Text(), c.text);
    EXPECT_EQ(handle.empty(), c.text.empty());
    HandleText copy = handle;
    EXPECT_EQ(copy.Text(), c.text);
    HandleText moved = std::move(copy);
    EXPECT_EQ(moved.Text(), c.text);
    EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from handle is empty
    copy = moved;
    EXPECT_EQ(copy.Text(), c.text);
    for (const Case& other : cases) EXPECT_EQ(handle == HandleText(other.text), c.text == other.text) << other.name;
  }
}

}  // namespace
}  // namespace zav
