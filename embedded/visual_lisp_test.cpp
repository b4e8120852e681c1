#include "embedded/visual_lisp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <latch>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "common/text.h"
#include "common/worker_pool.h"
#include "embedded/builder.h"
#include "geometry/outline_vertices.h"

namespace zav::embedded {
namespace {

using testing::Property;
using testing::Throws;

class VisualLispTest : public testing::Test {
 protected:
  VisualLispTest() {
    RegisterVisualLisp(*app_);
    document_ = app_->Open(drawing_);
  }

  std::shared_ptr<host::Automation> VL() { return app_->GetInterfaceObject("VL.Application.16"); }

  // The chain the bridge walks: application, active document, functions, the named one.
  std::shared_ptr<host::Automation> Function(const std::string& name) {
    auto document = VL()->GetProperty("ActiveDocument").AsObject();
    auto functions = document->GetProperty("Functions").AsObject();
    std::vector<Value> item{Value(name)};
    return functions->CallMethod("Item", item).AsObject();
  }

  Value Funcall(const std::string& name, std::vector<Value> arguments) {
    return Function(name)->CallMethod("funcall", arguments);
  }

  Value Evaluate(const std::string& text) { return Funcall("eval", {Funcall("read", {Value(text)})}); }

  std::shared_ptr<Application> app_ = Application::Create();
  std::shared_ptr<Drawing> drawing_ = std::make_shared<Drawing>();
  DrawingBuilder build_{*drawing_};
  std::shared_ptr<Document> document_;
};

// The points of a ";x;y;x;y..." text.
std::vector<std::array<double, 2>> Points(const std::string& text) {
  std::vector<std::array<double, 2>> points;
  for (int i = 1; !GetToken(text, i, ";").empty(); i += 2) {
    points.push_back({std::stod(GetToken(text, i, ";")), std::stod(GetToken(text, i + 1, ";"))});
  }
  return points;
}

TEST_F(VisualLispTest, BothProgIdsAnswer) {
  for (const char* prog_id : kVisualLispProgIds) {
    SCOPED_TRACE(prog_id);
    auto vl = app_->GetInterfaceObject(prog_id);
    ASSERT_TRUE(vl);
    EXPECT_TRUE(vl->GetProperty("ActiveDocument").IsObject());
  }
}

TEST_F(VisualLispTest, ValuesComeBackByKind) {
  struct Case {
    const char* text;
    Value expected;
  };
  const Case cases[] = {
      {"\"Fläche\"", Value("Fläche")},
      {"(strcat \"a\" \"b\")", Value("ab")},
      {"(+ 40 2)", Value(int32_t{42})},
      {"(/ 5 2.0)", Value(2.5)},
      {"nil", Value()},
      {"(cdr '(1))", Value()},
      {"", Value()},
      {"; a comment only", Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Evaluate(c.text), c.expected);
  }
}

TEST_F(VisualLispTest, OtherValuesAreObjectsThatFuncallTakesBack) {
  Value list = Evaluate("'(1 2 3)");
  ASSERT_TRUE(list.IsObject());
  EXPECT_EQ(Funcall("length", {list}), Value(int32_t{3}));
  Value t = Evaluate("(= 1 1)");
  ASSERT_TRUE(t.IsObject());
  EXPECT_EQ(Funcall("null", {t}), Value());
  // read hands back an object for every expression, an atom too.
  EXPECT_TRUE(Funcall("read", {Value("42")}).IsObject());
  EXPECT_EQ(Evaluate("42"), Value(int32_t{42}));
}

TEST_F(VisualLispTest, ArgumentsBecomeAutoLispValues) {
  Evaluate("(defun kind (x) (list (type x) x))");
  struct Case {
    const char* name;
    Value argument;
    const char* expected;  // as AutoLISP prints the kind and the value
  };
  const Case cases[] = {
      {"text", Value("abc"), "(STR \"abc\")"},
      {"integer", Value(int32_t{7}), "(INT 7)"},
      {"short", Value(int16_t{7}), "(INT 7)"},
      {"double", Value(1.5), "(REAL 1.5)"},
      {"true", Value(true), "(SYM T)"},
      {"false", Value(false), "(nil nil)"},
      {"empty", Value(), "(nil nil)"},
      {"doubles", Value(Value::Doubles{1, 2}), "(LIST (1.0 2.0))"},
      {"array", Value(Value::Array{Value("a"), Value(int32_t{1})}), "(LIST (\"a\" 1))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value result = Funcall("kind", {c.argument});
    EXPECT_EQ(Funcall("vl-prin1-to-string", {result}), Value(c.expected));
  }
}

TEST_F(VisualLispTest, ForeignObjectsAreRefused) {
  auto not_a_value = Function("car");  // an automation object, but no AutoLISP value
  EXPECT_THAT([&] { Funcall("null", {Value(Value::Object(not_a_value))}); },
              Throws<HostError>(Property(&HostError::Number, host_error::kTypeMismatch)));
  Value list = Evaluate("'(1 2)");
  app_->Open(std::make_shared<Drawing>(), "Other.dxf");
  EXPECT_THAT([&] { Funcall("length", {list}); },
              Throws<HostError>(Property(&HostError::Number, host_error::kTypeMismatch)));
}

TEST_F(VisualLispTest, AutoLispErrorsFailTheCall) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"unbalanced", "(+ 1 2"},
      {"open string", "\"abc"},
      {"division by zero", "(/ 1 0)"},
      {"unknown function", "(no-such-function)"},
      {"wrong argument", "(strcat 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT([&] { Evaluate(c.text); }, Throws<HostError>(Property(&HostError::Number, host_error::kFailed)));
  }
  EXPECT_EQ(Evaluate("(+ 1 1)"), Value(int32_t{2}));
}

TEST_F(VisualLispTest, ItemFindsDefinedFunctionsOnly) {
  EXPECT_THAT([&] { Function("twice"); }, Throws<HostError>(Property(&HostError::Number, host_error::kNotFound)));
  EXPECT_EQ(Funcall("vl-prin1-to-string", {Evaluate("(defun twice (x) (* 2 x))")}), Value("TWICE"));
  EXPECT_EQ(Funcall("TWICE", {Value(int32_t{21})}), Value(int32_t{42}));
  Evaluate("(setq not-a-function 5)");
  EXPECT_THAT([&] { Function("not-a-function"); },
              Throws<HostError>(Property(&HostError::Number, host_error::kNotFound)));
}

TEST_F(VisualLispTest, EachDocumentHasItsOwnNamespace) {
  Evaluate("(defun here () \"first\")");
  auto second = app_->Open(std::make_shared<Drawing>(), "Second.dxf");
  EXPECT_THAT([&] { Evaluate("(here)"); }, Throws<HostError>(Property(&HostError::Number, host_error::kFailed)));
  Evaluate("(defun here () \"second\")");
  app_->Activate(document_);
  EXPECT_EQ(Evaluate("(here)"), Value("first"));
  app_->Activate(second);
  EXPECT_EQ(Evaluate("(here)"), Value("second"));
}

TEST_F(VisualLispTest, InjectedFaultsReachTheCaller) {
  FaultRule rule;
  rule.member = "VLFunction.funcall";
  app_->Faults().Add(rule);
  EXPECT_THAT([&] { Evaluate("1"); }, Throws<HostError>(Property(&HostError::Number, host_error::kInjected)));
}

class SegmentationOnTheEditorTest : public VisualLispTest {
 protected:
  std::vector<std::array<double, 2>> Segment(EntityId outline, double distance) {
    double length = drawing_->Path(outline)->Length();
    Evaluate(SegmentationFunctionText(drawing_->HandleText(outline), distance, length));
    Value result = Evaluate(std::string(kSegmentationCallText));
    EXPECT_TRUE(result.IsText());
    return Points(result.AsText());
  }
};

TEST_F(SegmentationOnTheEditorTest, SquareGivesAPointEveryTenth) {
  EntityId square = build_.Polyline("PARZELLEN", {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  auto points = Segment(square, 0.1);
  ASSERT_GE(points.size(), 399u);
  ASSERT_LE(points.size(), 400u);
  for (size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(i);
    auto expected = *drawing_->Path(square)->PointAtDistance(0.1 * static_cast<double>(i));
    EXPECT_NEAR(points[i][0], expected[0], 1e-9);
    EXPECT_NEAR(points[i][1], expected[1], 1e-9);
  }
  EXPECT_NEAR(points[100][0], 10, 1e-9);  // the corner lies near a multiple of the distance
  EXPECT_NEAR(points[100][1], 0, 1e-9);
  EXPECT_EQ(Evaluate("Laenge"), Value(int32_t{40})) << "the length was written as 40";
  EXPECT_TRUE(Evaluate("a").IsText());
}

TEST_F(SegmentationOnTheEditorTest, PointsOnAnArcLieOnTheArc) {
  // (0,0) to (10,0), then a half circle about (10,5), radius 5, bulging to x = 15.
  EntityId outline = build_.Polyline("PARZELLEN", {{0, 0}, {10, 0, 1}, {10, 10}}, PolylineShape{.closed = false});
  int on_arc = 0;
  for (const auto& p : Segment(outline, 0.1)) {
    if (p[0] <= 10 && p[1] < 1e-9) continue;  // the straight part
    ++on_arc;
    EXPECT_NEAR(std::hypot(p[0] - 10, p[1] - 5), 5, 1e-9);
  }
  EXPECT_GT(on_arc, 150);
}

TEST_F(SegmentationOnTheEditorTest, PointsAreInWorldCoordinates) {
  // Seen from below (normal 0,0,-1) the OCS x axis runs against the world x axis.
  EntityId mirrored = build_.Polyline("PARZELLEN", {{1, 1}, {3, 1}, {3, 2}, {1, 2}},
                                      PolylineShape{.closed = true, .elevation = 5, .normal = {0, 0, -1}});
  auto points = Segment(mirrored, 1);
  ASSERT_EQ(points.size(), 6u);
  EXPECT_NEAR(points[0][0], -1, 1e-12);
  EXPECT_NEAR(points[0][1], 1, 1e-12);
  EXPECT_NEAR(points[2][0], -3, 1e-12);
}

TEST_F(SegmentationOnTheEditorTest, AHandleOfNoEntityFails) {
  Evaluate(SegmentationFunctionText("FFFFF", 0.1, 40));
  EXPECT_THAT([&] { Evaluate(std::string(kSegmentationCallText)); },
              Throws<HostError>(Property(&HostError::Number, host_error::kFailed)));
  EXPECT_EQ(Evaluate("AcadEnt"), Value()) << "handent gave nil";
}

// Many outlines' units in one request, as a segmented run sends them: each unit gives what it
// gives evaluated alone, arcs included; a unit whose AutoLISP fails (a handle of no entity) and
// one that cannot be read fail alone; afterwards the namespace holds the last unit's function
// and text. Enough units that the workers share them out.
TEST_F(SegmentationOnTheEditorTest, UnitsTogetherGiveWhatEachGivesAlone) {
  std::vector<EntityId> outlines;
  for (int k = 0; k < 40; ++k) {
    const double x = 100.0 * k;
    outlines.push_back(k % 2 == 0 ? build_.Polyline("PARZELLEN", {{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}})
                                  : build_.Polyline("PARZELLEN", {{x, 0, 0.5}, {x + 10, 0, 0}, {x + 10, 10, -1}, {x, 10}}));
  }
  std::vector<std::vector<std::string>> units;
  for (EntityId outline : outlines) {
    units.push_back({SegmentationFunctionText(drawing_->HandleText(outline), 0.1, drawing_->Path(outline)->Length()),
                     std::string(kSegmentationCallText)});
  }
  const size_t no_entity = 7, unreadable = 23;
  units[no_entity][0] = SegmentationFunctionText("FFFFF", 0.1, 40);
  units[unreadable][1] = "(SigFunc1";
  std::vector<Value> alone;
  for (const auto& unit : units) {
    try {
      Evaluate(unit[0]);
      alone.push_back(Evaluate(unit[1]));
    } catch (const HostError&) {
      alone.emplace_back("failed");
    }
  }

  Value::Array request;
  for (const auto& unit : units) request.emplace_back(Value::Array(unit.begin(), unit.end()));
  auto document = VL()->GetProperty("ActiveDocument").AsObject();
  std::vector<Value> arguments{Value(request)};
  const Value::Array answer = document->CallMethod("EvaluateUnits", arguments).AsArray();
  ASSERT_EQ(answer.size(), units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    SCOPED_TRACE(i);
    const Value::Array& outcome = answer[i].AsArray();
    ASSERT_EQ(outcome.size(), 2u);
    const bool fails = i == no_entity || i == unreadable;
    EXPECT_EQ(outcome[0].AsBool(), !fails);
    if (fails) {
      EXPECT_EQ(alone[i], Value("failed"));
      EXPECT_THAT(outcome[1].AsText(), testing::HasSubstr("AutoLISP error"));
    } else {
      ASSERT_TRUE(alone[i].IsText());
      EXPECT_GT(Points(alone[i].AsText()).size(), 300u);
      EXPECT_EQ(outcome[1], alone[i]);
    }
  }
  Evaluate("(setq a nil)");
  Evaluate("(defun SigFunc1 () nil)");
  document->CallMethod("EvaluateUnits", arguments);
  EXPECT_EQ(Evaluate("a"), alone.back());
  EXPECT_EQ(Evaluate(std::string(kSegmentationCallText)), alone.back());
}

// Units begun while this thread goes on growing the drawing (thousands of copies, so that its
// tables grow beneath the workers' reads): their answers are those of the same units in one
// request; a function called meanwhile waits for them and sees the namespace they leave; the
// answers are given once.
TEST_F(SegmentationOnTheEditorTest, BegunUnitsAnswerAsTogetherWhileTheDrawingGrows) {
  Value::Array request;
  std::vector<EntityId> outlines;
  for (int k = 0; k < 30; ++k) {
    const double x = 100.0 * k;
    EntityId outline = build_.Polyline("PARZELLEN", {{x, 0, 0.5}, {x + 10, 0, 0}, {x + 10, 10}, {x, 10}});
    outlines.push_back(outline);
    request.emplace_back(Value::Array{
        Value(SegmentationFunctionText(drawing_->HandleText(outline), 0.1, drawing_->Path(outline)->Length())),
        Value(std::string(kSegmentationCallText))});
  }
  auto document = VL()->GetProperty("ActiveDocument").AsObject();
  std::vector<Value> arguments{Value(request)};
  const Value together = document->CallMethod("EvaluateUnits", arguments);
  Evaluate("(setq a nil)");

  build_.LabelBlock("LABEL", {"FLAECHE"});
  const EntityId label = build_.Insert("LABEL", "LABEL", {5, 5, 0});
  const EntityId attribute = drawing_->BlockReference(label).attributes[0];

  // What a run does meanwhile: marker copies, their properties, the outlines' own properties
  // (fields of the records the workers read), label texts.
  auto begun = document->CallMethod("BeginUnits", arguments).AsObject();
  for (int copy = 0; copy < 6000; ++copy) {
    const EntityId outline = outlines[static_cast<size_t>(copy) % outlines.size()];
    const EntityId marker = drawing_->Copy(outline);
    for (EntityId changed : {marker, outline}) {
      drawing_->SetLayer(changed, copy % 2 ? "MARKER" : "PARZELLEN");
      drawing_->SetColor(changed, copy % 256);
      drawing_->SetLineweight(changed, copy % 2 ? 25 : -1);
    }
    drawing_->SetAttributeText(attribute, std::to_string(copy));
  }
  EXPECT_EQ(Evaluate("a"), together.AsArray().back().AsArray()[1]);
  std::vector<Value> none;
  EXPECT_EQ(begun->CallMethod("Answers", none), together);
  EXPECT_THAT([&] { begun->CallMethod("Answers", none); },
              Throws<HostError>(Property(&HostError::Number, host_error::kFailed)));

  std::vector<Value> malformed{Value("(+ 1 2)")};
  EXPECT_THAT([&] { document->CallMethod("BeginUnits", malformed); },
              Throws<HostError>(Property(&HostError::Number, host_error::kInvalidArgument)));
  // Units begun and never asked for are waited for when their object goes.
  document->CallMethod("BeginUnits", arguments);
  EXPECT_EQ(Evaluate("a"), together.AsArray().back().AsArray()[1]);
}

// The host's threads read only a few polygons past the one the caller takes, however slowly it
// takes them, and each polygon is that of its outline.
TEST_F(SegmentationOnTheEditorTest, BegunPolygonsAreReadOnlyAFewAheadOfTheCaller) {
  constexpr size_t kOutlines = 150;
  std::vector<std::optional<std::vector<std::string>>> units;
  for (size_t k = 0; k < kOutlines; ++k) {
    const double x = 100.0 * static_cast<double>(k);
    const EntityId outline = build_.Polyline("PARZELLEN", {{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}});
    units.push_back(std::vector<std::string>{
        SegmentationFunctionText(drawing_->HandleText(outline), 0.1, drawing_->Path(outline)->Length()),
        std::string(kSegmentationCallText)});
  }
  std::mutex mutex;
  size_t read = 0, taken = 0, most_ahead = 0;
  BegunSegmentation begun(app_, std::move(units), [&](size_t, const VertexList&) {
    std::lock_guard lock(mutex);
    most_ahead = std::max(most_ahead, ++read - taken);
  });
  for (size_t k = 0; k < kOutlines; ++k) {
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    const VertexList polygon = begun.Take(k);
    ASSERT_GE(polygon.size(), 3u * 399u);
    EXPECT_DOUBLE_EQ(polygon[0], 100.0 * static_cast<double>(k));
    std::lock_guard lock(mutex);
    ++taken;
  }
  // The allowance past the one taken, the last outline (which may be read first), and one more
  // for each thread of the host, which reads its polygon before it waits.
  EXPECT_LE(most_ahead, BegunSegmentation::kPolygonsAhead + 1 + DefaultWorkerCount() + 1);
  EXPECT_GT(most_ahead, 1u) << "read ahead at all";
}

// Offered each unit's outcome as the unit completes, on the thread that evaluated it: takes
// those of even units, declines the others (failing for every third); counts the Done after them.
class EvenUnitTaker : public host::Automation {
 public:
  Value GetProperty(const std::string& name) override { throw HostError(host_error::kNotFound, name); }
  void PutProperty(const std::string& name, const Value&) override { throw HostError(host_error::kNotFound, name); }
  Value CallMethod(const std::string& name, std::vector<Value>& arguments) override {
    std::lock_guard lock(mutex_);
    EXPECT_NE(std::this_thread::get_id(), caller_) << "called on the caller's thread";
    if (name == "Done") {
      ++done_;
      return Value();
    }
    EXPECT_EQ(name, "Take");
    EXPECT_EQ(done_, 0) << "offered after Done";
    const int32_t unit = arguments.at(0).AsInt32();
    if (unit % 3 == 1) throw HostError(host_error::kFailed, "declined by failing");
    if (unit % 2 == 1) return Value(false);
    taken_[unit] = std::move(arguments.at(1));
    return Value(true);
  }
  std::map<int32_t, Value> Taken() {
    std::lock_guard lock(mutex_);
    return taken_;
  }
  int Done() {
    std::lock_guard lock(mutex_);
    return done_;
  }

 private:
  std::mutex mutex_;
  const std::thread::id caller_ = std::this_thread::get_id();
  std::map<int32_t, Value> taken_;
  int done_ = 0;
};

// With a taker, the outcomes it takes leave their entries of the answers empty; those it
// declines, by answering false or by failing, stay there as they were: together, what the same
// units give without one.
TEST_F(VisualLispTest, ATakerTakesTheOutcomesItWantsAsTheUnitsComplete) {
  Value::Array units;
  for (int k = 0; k < 12; ++k) {
    units.emplace_back(Value::Array{Value("(setq a " + std::to_string(k) + ")"), Value("(itoa (* a a))")});
  }
  auto document = VL()->GetProperty("ActiveDocument").AsObject();
  std::vector<Value> plain{Value(units)};
  const Value::Array together = document->CallMethod("EvaluateUnits", plain).AsArray();

  auto taker = std::make_shared<EvenUnitTaker>();
  std::vector<Value> arguments{Value(units), Value(Value::Object(taker))};
  auto begun = document->CallMethod("BeginUnits", arguments).AsObject();
  std::vector<Value> none;
  const Value::Array answers = begun->CallMethod("Answers", none).AsArray();
  const std::map<int32_t, Value> taken = taker->Taken();
  EXPECT_EQ(taker->Done(), 1);
  ASSERT_EQ(answers.size(), together.size());
  for (int32_t k = 0; k < static_cast<int32_t>(answers.size()); ++k) {
    SCOPED_TRACE(k);
    if (k % 2 == 0 && k % 3 != 1) {
      EXPECT_TRUE(answers[k].IsEmpty());
      EXPECT_EQ(taken.at(k), together[k]);
    } else {
      EXPECT_EQ(answers[k], together[k]);
    }
  }
  std::vector<Value> no_taker{Value(units), Value("a taker")};
  EXPECT_THAT([&] { document->CallMethod("BeginUnits", no_taker); },
              Throws<HostError>(Property(&HostError::Number, host_error::kInvalidArgument)));
}

// Holds each outcome offered to it until the test lets it go.
class HoldingTaker : public host::Automation {
 public:
  Value GetProperty(const std::string& name) override { throw HostError(host_error::kNotFound, name); }
  void PutProperty(const std::string& name, const Value&) override { throw HostError(host_error::kNotFound, name); }
  Value CallMethod(const std::string& name, std::vector<Value>& arguments) override {
    if (name == "Done") return Value();
    let_go_.wait();
    taken_ = std::move(arguments.at(1));
    return Value(true);
  }
  std::latch let_go_{1};
  Value taken_;
};

// Units begun while those begun before them are not done queue up behind them without holding
// up the caller; they see what the earlier units left, and a member called meanwhile waits for
// both.
TEST_F(VisualLispTest, UnitsBegunOneAfterAnotherQueueUp) {
  auto document = VL()->GetProperty("ActiveDocument").AsObject();
  auto holding = std::make_shared<HoldingTaker>();
  std::vector<Value> first{Value(Value::Array{Value(Value::Array{Value("(setq a 1)"), Value("(itoa a)")})}),
                           Value(Value::Object(holding))};
  auto earlier = document->CallMethod("BeginUnits", first).AsObject();
  std::vector<Value> second{Value(Value::Array{Value(Value::Array{Value("(setq a (1+ a))"), Value("(itoa a)")})})};
  auto later = document->CallMethod("BeginUnits", second).AsObject();  // the first still held
  holding->let_go_.count_down();
  EXPECT_EQ(Evaluate("a"), Value(int32_t{2}));
  std::vector<Value> none;
  EXPECT_EQ(later->CallMethod("Answers", none), Value(Value::Array{Value(Value::Array{Value(true), Value("2")})}));
  EXPECT_EQ(earlier->CallMethod("Answers", none), Value(Value::Array{Value()}));
  EXPECT_EQ(holding->taken_, Value(Value::Array{Value(true), Value("1")}));
}

TEST_F(VisualLispTest, EvaluateUnitsRefusesWhatIsNoArrayOfTexts) {
  auto document = VL()->GetProperty("ActiveDocument").AsObject();
  for (Value argument : {Value("(+ 1 2)"), Value(Value::Array{Value("(+ 1 2)")}),
                         Value(Value::Array{Value(Value::Array{Value(int32_t{3})})})}) {
    std::vector<Value> arguments{argument};
    EXPECT_THAT([&] { document->CallMethod("EvaluateUnits", arguments); },
                Throws<HostError>(Property(&HostError::Number, host_error::kInvalidArgument)));
  }
  // A unit beside others may give no value of the namespace; the last one may.
  std::vector<Value> arguments{Value(Value::Array{Value(Value::Array{Value("'(1 2)")}),
                                                  Value(Value::Array{Value("'(3 4)")})})};
  const Value::Array answer = document->CallMethod("EvaluateUnits", arguments).AsArray();
  EXPECT_EQ(answer[1].AsArray()[0], Value(true));
  EXPECT_TRUE(answer[1].AsArray()[1].IsObject());
  if (DefaultWorkerCount() > 1) {
    EXPECT_EQ(answer[0].AsArray()[0], Value(false));
  }
}

}  // namespace
}  // namespace zav::embedded
