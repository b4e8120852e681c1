/*
 * Checks Printable against a table of inputs, and ExitCodeOf with bodies that return or throw.
 * String streams stand for the terminal, so the tests compare the whole error output and see that
 * the result stream stays empty.
 */
#include "cli/console.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <stdexcept>

#include "dxf/dxf_error.h"

namespace zav::cli {
namespace {

TEST(Printable, KeepsTextAndEscapesWhatWouldReachTheTerminalRaw) {
  // Literals are split before "cke" because a \x escape takes in every hex digit that follows,
  // here the "c". The NUL case gives its length, as a plain literal would end at the NUL.
  struct Case {
    const char* name;
    std::string text;
    std::string printable;
  } cases[] = {
      {"plain", "Flurst\xC3\xBC" "cke m\xC2\xB2", "Flurst\xC3\xBC" "cke m\xC2\xB2"},
      {"NUL and bell", std::string("AC1032\0\a", 8), "AC1032\\x00\\x07"},
      {"escape sequence", "\x1B[2J", "\\x1B[2J"},
      {"line break and tab", "a\nb\tc", "a\\x0Ab\\x09c"},
      {"delete and a C1 control", "\x7F\xC2\x9B", "\\x7F\\xC2\\x9B"},
      {"Latin-1 byte, not UTF-8", "Geb\xE4ude", "Geb\\xE4ude"},
      {"cut sequence at the end", "m\xC2", "m\\xC2"},
      {"overlong encoding", "\xC0\xAF", "\\xC0\\xAF"},
      {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Printable(c.text), c.printable);
  }
}

TEST(ExitCodeOf, TurnsFailuresIntoOneEscapedLine) {
  std::ostringstream out, err;
  // With progress off, ClearStatus writes nothing, so the message is all that err holds.
  Console console{out, err, false};
  // 7 is none of the ExitCode values: the body's result comes back unchanged.
  EXPECT_EQ(ExitCodeOf(console, [] { return 7; }), 7);
  EXPECT_EQ(ExitCodeOf(console, []() -> int {
              throw dxf::DxfError("x.dxf", 1, std::string("found \"AC\0\x1B", 11));
            }),
            kExitFileFailed);
  EXPECT_EQ(err.str(), "parzello: x.dxf:1: found \"AC\\x00\\x1B\n") << "the message whole, past its NUL byte";
  EXPECT_EQ(out.str(), "");
}

// Memory running out anywhere in a command ends it with its message and exit code 1.
TEST(ExitCodeOf, RunningOutOfMemoryEndsTheCommandWithAMessage) {
  std::ostringstream out, err;
  EXPECT_EQ(ExitCodeOf(Console{out, err, false}, []() -> int { throw std::bad_alloc(); }), kExitFileFailed);
  EXPECT_EQ(err.str(), "parzello: out of memory; the run stopped and wrote nothing\n");
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace zav::cli
