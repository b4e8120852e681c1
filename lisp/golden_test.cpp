// Runs every testdata/*.golden file: lines "form => printed value" or "form => error <kind>",
// evaluated in order in one namespace per file (so a defun serves the lines after it), with a
// small drawing behind handent and the curve functions. Blank lines and "#" lines are skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lisp/interpreter.h"
#include "lisp/lisp_error.h"
#include "lisp/printer.h"
#include "lisp/testing/fake_drawing.h"

namespace zav::lisp {
namespace {

namespace fs = std::filesystem;

// "A1": the closed 10 x 10 square from (0,0); "B2": an open path along the x axis to (10,0),
// then a counterclockwise half circle of radius 5 up to (10,10); "C3": an entity that is no curve.
void FillDrawing(FakeDrawing& drawing) {
  drawing.AddPolyline("A1", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  drawing.AddPolyline("B2", {{0, 0}, {10, 0, 1}, {10, 10}}, false);
  drawing.AddOtherEntity("C3");
}

std::string Outcome(Interpreter& interpreter, const std::string& form) {
  try {
    return Print(interpreter.Evaluate(interpreter.Read(form)));
  } catch (const LispError& error) {
    return std::string("error ") + ErrorKindName(error.Kind());
  }
}

TEST(GoldenTest, EveryCaseGivesItsValue) {
  fs::path directory = fs::path(ZAV_SOURCE_DIR) / "lisp" / "testdata";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().extension() != ".golden") continue;
    ++files;
    FakeDrawing drawing;
    FillDrawing(drawing);
    Interpreter interpreter(&drawing);
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      if (line.empty() || line[0] == '#') continue;
      SCOPED_TRACE(entry.path().filename().string() + ":" + std::to_string(number) + ": " + line);
      auto arrow = line.find(" => ");
      ASSERT_NE(arrow, std::string::npos) << "a case line needs \" => \"";
      EXPECT_EQ(Outcome(interpreter, line.substr(0, arrow)), line.substr(arrow + 4));
    }
  }
  EXPECT_GT(files, 0) << "no golden files in " << directory;
}

}  // namespace
}  // namespace zav::lisp
