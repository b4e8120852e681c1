/*
 * Checks how an outline becomes a polygon in plain and in segmented mode, with mocks in place of
 * the host. The fixture answers for one square, its document and the Visual LISP object; a test
 * changes one of these answers and then asks for the polygon. The fake Visual LISP computes no
 * points: it records the texts it is given and returns what the test has set. The segmented tests
 * therefore pin the generated text, the order of evaluation and the reading of the result, while
 * the plain tests pin what goes into and comes out of the coordinate translation.
 */
#include "geometry/outline_vertices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/testing/fake_visual_lisp.h"
#include "host/testing/host_mocks.h"
#include "host/visual_lisp_bridge.h"

namespace zav {
namespace {

using ::testing::_;
using ::testing::Eq;
using ::testing::NiceMock;
using ::testing::Return;
using testing::FakeLispState;
using testing::FakeVisualLisp;
using testing::MockApplication;
using testing::MockDocument;
using testing::MockEntity;
using testing::MockLwPolyline;
using testing::MockUtility;

// A 10 x 10 square, handle "2F", on a document whose utility carries OCS points to the world
// as the (0, 0, -1) normal does (x mirrored), and an application handing out the fake Visual LISP.
class OutlineVerticesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseVLApplication();
    ON_CALL(square_, Handle()).WillByDefault(Return("2F"));
    ON_CALL(square_, Coordinates()).WillByDefault(Return(std::vector<double>{0, 0, 10, 0, 10, 10, 0, 10}));
    ON_CALL(square_, Closed()).WillByDefault(Return(true));
    // Not 0, so that a z kept by mistake would show: the vertices go into the translation at 7.5
    // and must come out of the polygon with z 0.
    ON_CALL(square_, Elevation()).WillByDefault(Return(7.5));
    ON_CALL(square_, Normal()).WillByDefault(Return(host::Point3{0, 0, -1}));
    ON_CALL(*document_, Utility()).WillByDefault(Return(utility_));
    ON_CALL(*utility_, TranslateCoordinates)
        .WillByDefault([](const host::Point3& p, int, int, bool, const host::Point3&) {
          // Negating x and z together is a half turn about the y axis, so (10, 0, 7.5) becomes
          // (-10, 0, -7.5).
          return host::Point3{-p[0], p[1], -p[2]};
        });
    ON_CALL(*application_, Version()).WillByDefault(Return("17.0"));
    ON_CALL(*application_, GetInterfaceObject(_))
        .WillByDefault(Return(std::make_shared<FakeVisualLisp>(lisp_)));
  }
  void TearDown() override { ReleaseVLApplication(); }

  VertexList Vertices(host::Entity& entity, bool segment, double distance) {
    return GetOutlineVertices(*document_, application_, entity, segment, distance);
  }

  // Segmented mode with the call answered by `points`.
  VertexList Segmented(const Value& points, double distance = 0.1) {
    // The points are captured by copy because the function stays in the shared state after this
    // call returns. The definition gets a symbol name, as defun returns one, so only the result of
    // the call can supply points.
    lisp_->evaluate = [points](const std::string& text) {
      return text == kSegmentationCallText ? points : Value("SIGFUNC1");
    };
    return Vertices(square_, true, distance);
  }

  NiceMock<MockLwPolyline> square_;
  std::shared_ptr<NiceMock<MockDocument>> document_ = std::make_shared<NiceMock<MockDocument>>();
  std::shared_ptr<NiceMock<MockUtility>> utility_ = std::make_shared<NiceMock<MockUtility>>();
  std::shared_ptr<NiceMock<MockApplication>> application_ = std::make_shared<NiceMock<MockApplication>>();
  // Shared with the fake handed to the application, so a test can replace the answer or read the
  // recorded texts at any time.
  std::shared_ptr<FakeLispState> lisp_ = std::make_shared<FakeLispState>();
};

// The loop adds a point only while a whole further step fits on the path. With distance 10 and
// length 40 it would give the points at 0, 10, 20 and 30 but not 40, which on a closed outline is
// the start again.
TEST_F(OutlineVerticesTest, GeneratedFunctionTextIsExact) {
  EXPECT_EQ(SegmentationFunctionText("2F", 0.1, 40),
            "          (defun SigFunc1 (/)   (setq AcadEnt (handent \"2F\"))   (setq Dist 0.1)"
            "   (setq Laenge 40)   (setq RetVal \"\")   (setq RunningDist 0.0)"
            "   (while (<= (+ RunningDist Dist) Laenge)      (progn"
            "         (setq Pnt (vlax-curve-getPointAtDist AcadEnt RunningDist))"
            "         (setq RetVal (strcat RetVal \";\" (rtos (car Pnt) 2 16) \";\" (rtos (cadr Pnt) 2 16)))"
            "         (setq RunningDist (+ RunningDist Dist))      )   )   (setq a RetVal))");
  // Numbers are written with 15 significant digits and without an exponent, however large they
  // are.
  EXPECT_NE(SegmentationFunctionText("2F", 1.0 / 3, 1e17 + 8).find("(setq Dist 0.333333333333333)"
                                                                   "   (setq Laenge 100000000000000000)"),
            std::string::npos);
}

TEST_F(OutlineVerticesTest, HandleCannotLeaveItsStringLiteral) {
  // The handle holds both characters that matter inside an AutoLISP string. An unescaped quote
  // would end the literal early, and the unescaped backslash at the end would swallow the closing
  // quote.
  std::string text = SegmentationFunctionText("1\")) (command \"ERASE\" \\", 1, 2);
  EXPECT_NE(text.find("(handent \"1\\\")) (command \\\"ERASE\\\" \\\\\"))"), std::string::npos) << text;
}

TEST_F(OutlineVerticesTest, SegmentedModeDefinesThenCallsAndReadsThePoints) {
  VertexList points = Segmented(Value(";0.0000000000000000;0.0000000000000000;0.1000000000000000;0.0"));
  EXPECT_EQ(points, (VertexList{0, 0, 0, 0.1, 0, 0}));
  ASSERT_EQ(lisp_->evaluated.size(), 2u);
  // The length 40 is the four sides of 10, the closing one included because the square answers
  // that it is closed.
  EXPECT_EQ(lisp_->evaluated[0], SegmentationFunctionText("2F", 0.1, 40));
  EXPECT_EQ(lisp_->evaluated[1], "(SigFunc1)");
}

// The comparison is exact, so the survey case fails if reading loses any digit that a double can
// hold. Results that are not text give an empty list rather than an error.
TEST_F(OutlineVerticesTest, SegmentedModeResultTexts) {
  struct Case {
    const char* name;
    Value result;
    VertexList points;
  };
  const Case cases[] = {
      {"survey coordinates keep their digits",
       Value(";32500000.1234567890000000;5600000.9876543210000000"),
       {32500000.123456789, 5600000.987654321, 0}},
      {"empty text: the path is shorter than the distance", Value(""), {}},
      {"nil", Value(), {}},
      {"not text", Value(3.5), {}},
      {"a part that is no number reads 0", Value(";x;2"), {0, 2, 0}},
      {"an unpaired last part is left out", Value(";1;2;3"), {1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Segmented(c.result), c.points);
  }
}

TEST_F(OutlineVerticesTest, DistanceThatIsNotPositiveGivesNothingWithoutEvaluating) {
  EXPECT_CALL(*application_, GetInterfaceObject(_)).Times(0);
  // NaN needs its own case because it fails every comparison, and infinity because it is positive
  // but not finite. The answer set here holds three good points, so an empty list can only come
  // from the distance.
  for (double distance : {0.0, -0.1, std::nan(""), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(distance);
    EXPECT_EQ(Segmented(Value(";1;2;3;4;5;6"), distance), VertexList());
  }
  EXPECT_TRUE(lisp_->evaluated.empty());
}

TEST_F(OutlineVerticesTest, FailedDefinitionIsNotFollowedByTheCall) {
  // The previous outline's SigFunc1 must not answer for this one.
  lisp_->evaluate = [](const std::string& text) -> Value {
    if (text != kSegmentationCallText) throw HostError(host_error::kFailed, "bad definition");
    return Value(";1;2;3;4;5;6");
  };
  EXPECT_EQ(Vertices(square_, true, 0.1), VertexList());
  // The one recorded text is the definition that threw; the call would have been the second.
  EXPECT_EQ(lisp_->evaluated.size(), 1u);

  // Without a handle no definition can be built, so nothing more is evaluated and the count stays
  // at 1.
  ON_CALL(square_, Handle()).WillByDefault([]() -> std::string { throw HostError(host_error::kFailed, "handle"); });
  EXPECT_EQ(Vertices(square_, true, 0.1), VertexList());
  EXPECT_EQ(lisp_->evaluated.size(), 1u);
}

TEST_F(OutlineVerticesTest, PlainModeCarriesEveryVertexToTheWorld) {
  // Expectations are matched newest first, so this one must come before the specific one below. It
  // takes the calls for the other vertices, which would otherwise fail the test as unexpected.
  EXPECT_CALL(*utility_, TranslateCoordinates).Times(::testing::AnyNumber());
  EXPECT_CALL(*utility_, TranslateCoordinates(Eq(host::Point3{10, 0, 7.5}), host::kObjectCoordinates,
                                              host::kWorldCoordinates, false, Eq(host::Point3{0, 0, -1})));
  EXPECT_EQ(Vertices(square_, false, 0), (VertexList{0, 0, 0, -10, 0, 0, -10, 10, 0, 0, 10, 0}));

  // The second vertex equals the first, and the fourth is 0.000001 from the third, within
  // kRepeatTolerance. Two points remain: a list too short to be a polygon is still returned as it
  // is.
  ON_CALL(square_, Coordinates()).WillByDefault(Return(std::vector<double>{1, 1, 1, 1, 2, 2, 2, 2.000001}));
  EXPECT_EQ(Vertices(square_, false, 0), (VertexList{-1, 1, 0, -2, 2, 0}));
}

TEST_F(OutlineVerticesTest, PlainModeGivesNoPolygonWhenAVertexCannotBeCarried) {
  // Two actions allow exactly two calls, so the translation must stop at the vertex that fails,
  // and the point already carried is dropped with the rest. The empty outline further down must
  // not call it at all.
  EXPECT_CALL(*utility_, TranslateCoordinates)
      .WillOnce(Return(host::Point3{0, 0, 0}))
      .WillOnce([](auto&&...) -> host::Point3 { throw HostError(host_error::kFailed, "translate"); });
  EXPECT_EQ(Vertices(square_, false, 0), VertexList());

  ON_CALL(square_, Coordinates()).WillByDefault(Return(std::vector<double>{}));
  EXPECT_EQ(Vertices(square_, false, 0), VertexList());
}

TEST_F(OutlineVerticesTest, PlainModeNamesAnUnsupportedEntity) {
  NiceMock<MockEntity> circle;
  ON_CALL(circle, ObjectName()).WillByDefault(Return("AcDbCircle"));
  ON_CALL(circle, Handle()).WillByDefault(Return("1A"));
  // Expected exactly once, so a second message from the segmented call at the end would fail the
  // test.
  EXPECT_CALL(*utility_, Prompt("Unsupported Entity: AcDbCircle (1A)"));
  EXPECT_EQ(Vertices(circle, false, 0), VertexList());

  // In segmented mode it has no length, so no point, and nothing is said.
  EXPECT_EQ(Vertices(circle, true, 0.1), VertexList());
}

}  // namespace
}  // namespace zav
