/*
 * Feeds AutoLISP source to an Interpreter and checks the printed result, the kind of error or the
 * points it yields. The free Evaluate reads and runs a text in the same interpreter, so what one
 * call defines stays there for the later calls of a test. KindOf turns an expected LispError into
 * its kind. The segmentation tests run a generated function over curves of a FakeDrawing, and
 * Points parses the text that comes back.
 */
#include "lisp/interpreter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/text.h"
#include "geometry/outline_vertices.h"
#include "lisp/lisp_error.h"
#include "lisp/printer.h"
#include "lisp/testing/fake_drawing.h"

namespace zav::lisp {
namespace {

Value Evaluate(Interpreter& in, const std::string& text) { return in.Evaluate(in.Read(text)); }

// Only a LispError is caught; anything else escapes and fails the test. When nothing is thrown,
// ADD_FAILURE has already failed the test, and the kind returned merely satisfies the signature.
ErrorKind KindOf(Interpreter& in, const std::string& text) {
  try {
    Evaluate(in, text);
  } catch (const LispError& error) {
    return error.Kind();
  }
  ADD_FAILURE() << text << " did not fail";
  return ErrorKind::kRead;
}

// The points of a ";x;y;x;y..." text.
std::vector<Point3> Points(const std::string& text) {
  std::vector<Point3> points;
  // Each round takes an x and the y after it and ends at the first empty x. An x without a y makes
  // std::stod throw.
  for (int i = 1; !GetToken(text, i, ";").empty(); i += 2) {
    points.push_back({std::stod(GetToken(text, i, ";")), std::stod(GetToken(text, i + 1, ";")), 0});
  }
  return points;
}

TEST(InterpreterTest, EachInterpreterIsItsOwnNamespace) {
  Interpreter first, second;
  Evaluate(first, "(defun twice (x) (* 2 x))");
  Evaluate(first, "(setq shared 5)");
  EXPECT_EQ(Print(Evaluate(first, "(twice shared)")), "10");
  EXPECT_EQ(KindOf(second, "(twice 1)"), ErrorKind::kNoFunction);
  // Reading an unset variable gives nil, whereas calling an undefined function is an error.
  EXPECT_TRUE(Evaluate(second, "shared").IsNil());
}

TEST(InterpreterTest, StepBudgetEndsRunawayLoopsAndIsFreshForEachEvaluation) {
  Interpreter in(nullptr, Limits{.max_steps = 10'000});
  // The loop builds no data, so the allowance per byte held does not raise its limit of 10,000
  // steps.
  EXPECT_EQ(KindOf(in, "(while t)"), ErrorKind::kStepBudget);
  // Each of these takes about 6,000 steps: together over the budget, each one within it.
  const std::string loop = "(progn (setq i 0) (while (< i 1000) (setq i (1+ i))) i)";
  EXPECT_EQ(Print(Evaluate(in, loop)), "1000");
  EXPECT_EQ(Print(Evaluate(in, loop)), "1000");
}

TEST(InterpreterTest, DeepNestingIsAnErrorNotACrash) {
  Interpreter in;
  struct Case {
    const char* name;
    std::string text;
  };
  // Twice the limit, so 4,000 levels with the default of 2,000. Evaluate covers both reading and
  // running, so the error may come from either.
  const int deep = in.GetLimits().max_depth * 2;
  std::string nested_text = std::string(deep, '(') + std::string(deep, ')');
  std::string nested_call;
  for (int i = 0; i < deep; ++i) nested_call += "(1+ ";
  nested_call += "0" + std::string(deep, ')');
  const Case cases[] = {
      {"recursion without end", "(progn (defun down (k) (down (1+ k))) (down 0))"},
      {"text nested deeply", nested_text},
      {"call nested deeply", nested_call},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT([&] { Evaluate(in, c.text); }, testing::Throws<LispError>(testing::Property(
                                              &LispError::Kind, ErrorKind::kTooDeep)));
  }
  // The three errors must leave the interpreter able to evaluate again.
  EXPECT_EQ(Print(Evaluate(in, "(+ 1 2)")), "3");
}

TEST(InterpreterTest, RecursionWithinTheLimitWorks) {
  Interpreter in;
  Evaluate(in, "(defun sum-to (k) (if (= k 0) 0 (+ k (sum-to (1- k)))))");
  // The sum of 1 to 500 is 500 * 501 / 2 = 125250.
  EXPECT_EQ(Print(Evaluate(in, "(sum-to 500)")), "125250");
}

TEST(InterpreterTest, HugeAndDeeplyNestedListsAreFreedWithoutOverflowingTheStack) {
  Interpreter in;
  // The closing nil keeps the list from being the result, so the symbol holds it until the setq
  // below releases it. Freeing 200,000 cells by one recursive call each could exhaust the stack.
  Evaluate(in, "(progn (setq long nil) (repeat 200000 (setq long (cons 1 long))) nil)");
  EXPECT_EQ(Print(Evaluate(in, "(length long)")), "200000");
  Evaluate(in, "(setq long nil)");
  // Here the nesting runs through the car instead of the cdr.
  Evaluate(in, "(progn (setq deep nil) (repeat 200000 (setq deep (list deep))) nil)");
  // The two values differ only at the innermost level, nil against (nil), so the comparison cannot
  // stop early and has to meet the depth limit.
  EXPECT_EQ(KindOf(in, "(equal deep (list deep))"), ErrorKind::kTooDeep);
  Evaluate(in, "(setq deep nil)");
}

TEST(InterpreterTest, FunctionNamedAndCallReachDefinedFunctions) {
  Interpreter in;
  Evaluate(in, "(defun add (a b) (+ a b))");
  // The function was defined as "add": the lookup ignores case.
  Value add = in.FunctionNamed("ADD");
  ASSERT_TRUE(add.IsFunction());
  const Value arguments[] = {Value(2), Value(3.5)};
  EXPECT_EQ(Print(in.Call(add, arguments)), "5.5");
  EXPECT_TRUE(in.FunctionNamed("add-missing").IsNil());
  EXPECT_TRUE(in.FunctionNamed("pi").IsNil());  // a variable, not a function
}

class SegmentationTest : public testing::Test {
 protected:
  // Takes two evaluations, one to define the function and one to call it. A result that is not a
  // string fails the test and gives "", so AsString is not used on another type.
  std::string Segment(const std::string& handle, double distance, double length) {
    Evaluate(in_, SegmentationFunctionText(handle, distance, length));
    Value result = Evaluate(in_, std::string(kSegmentationCallText));
    EXPECT_TRUE(result.IsString());
    return result.IsString() ? std::string(result.AsString().View()) : "";
  }
  // Declared before the interpreter, which holds a pointer to it: members are destroyed in reverse
  // order, so the drawing outlives its user.
  FakeDrawing drawing_;
  Interpreter in_{&drawing_};
};

TEST_F(SegmentationTest, SquareGivesAPointEveryTenthAlongItsPath) {
  drawing_.AddPolyline("2F", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  auto points = Points(Segment("2F", 0.1, 40));
  // 0, 0.1, ... 39.8 always; 39.9 depends on the rounding of the accumulated distance.
  ASSERT_GE(points.size(), 399u);
  ASSERT_LE(points.size(), 400u);
  for (size_t i = 0; i < points.size(); ++i) {
    const Point3& p = points[i];
    // Multiplied afresh for each point, so this side of the comparison gathers no rounding error
    // from repeated addition.
    double along = 0.1 * static_cast<double>(i);
    SCOPED_TRACE(i);
    // Accepts the whole line through each side; the comparison with the curve below pins down the
    // place on it.
    bool on_square = std::abs(p.y) < 1e-9 || std::abs(p.x - 10) < 1e-9 || std::abs(p.y - 10) < 1e-9 ||
                     std::abs(p.x) < 1e-9;
    EXPECT_TRUE(on_square);
    Point3 expected = drawing_.CurveOf(EntityName{1})->PointAtDistance(along);
    EXPECT_NEAR(p.x, expected.x, 1e-9);
    EXPECT_NEAR(p.y, expected.y, 1e-9);
  }
  EXPECT_EQ(points.front().x, 0);
  EXPECT_EQ(points.front().y, 0);
  // The namespace keeps the function and its globals.
  EXPECT_TRUE(in_.FunctionNamed("SigFunc1").IsFunction());
  EXPECT_TRUE(Evaluate(in_, "a").IsString());
  // No decimal point: the length arrived as an integer, as a real would print "40.0".
  EXPECT_EQ(Print(Evaluate(in_, "Laenge")), "40");
}

TEST_F(SegmentationTest, PointsOnAnArcLieOnItsCircle) {
  // From (0,0) to (10,0), then a half circle about (10,5) with radius 5 up to (10,10).
  drawing_.AddPolyline("ABC", {{0, 0}, {10, 0, 1}, {10, 10}}, false);
  // About 25.71, of which the arc is 15.71: at steps of 0.25 some 62 points fall on it, well above
  // the 50 asked for below.
  double length = 10 + 5 * std::acos(-1.0);
  auto points = Points(Segment("abc", 0.25, length));
  int on_arc = 0;
  for (const Point3& p : points) {
    // Skips the straight segment, and a point at the very ends of the arc, where x is 10.
    if (p.x <= 10) continue;
    ++on_arc;
    EXPECT_NEAR(std::hypot(p.x - 10, p.y - 5), 5, 1e-9);
  }
  EXPECT_GT(on_arc, 50);
}

TEST_F(SegmentationTest, NothingForAShortPathOrAMissingEntity) {
  drawing_.AddPolyline("10", {{0, 0}, {0.05, 0}}, false);
  // The path is shorter than one step. Segment also gives "" for a wrong type, but then it has
  // failed the test itself.
  EXPECT_EQ(Segment("10", 0.1, 0.05), "");
  // handent gives nil for a handle of no entity; asking nil for a point is an error.
  Evaluate(in_, SegmentationFunctionText("DEAD", 0.1, 40));
  EXPECT_EQ(KindOf(in_, std::string(kSegmentationCallText)), ErrorKind::kBadArgumentType);
}

TEST_F(SegmentationTest, TheCurveIsLookedUpOncePerEvaluation) {
  drawing_.AddPolyline("2F", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  // Steps of 0.5 along 40 units ask for the curve many times, yet only the first request reaches
  // the drawing; the next evaluation looks it up again.
  Segment("2F", 0.5, 40);
  EXPECT_EQ(drawing_.CurveLookups(), 1);
  Segment("2F", 0.5, 40);
  EXPECT_EQ(drawing_.CurveLookups(), 2);
}

}  // namespace
}  // namespace zav::lisp
