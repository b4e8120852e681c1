/*
 * Checks the bridge against a mocked host application that hands out a scripted Visual LISP
 * object. A test puts its answers into the state lisp_, calls the bridge, then compares the values
 * returned with the texts or units the fake recorded. The fake objects along the call chain share
 * that one state, so a change to lisp_ takes effect even on an object the bridge already holds.
 * The bridge keeps that object in the global VLApplication, so it has to be released between
 * tests.
 */
#include "host/visual_lisp_bridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/testing/fake_visual_lisp.h"
#include "host/testing/host_mocks.h"

namespace zav {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;
using testing::FakeLispState;
using testing::FakeVisualLisp;
using testing::MockApplication;

// Supplies an application whose default answers let an acquisition succeed. These are ON_CALL
// defaults, so a test may add an EXPECT_CALL that only counts calls and still get the same
// answers.
class VisualLispBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // VLApplication outlives a test, and while it is held the bridge never asks the application;
    // without this release a test could run on the object and state of an earlier one.
    ReleaseVLApplication();
    // The first two characters read 17, which is not 16, so the bridge asks for
    // "VL.Application.1", the one ProgID answered below.
    ON_CALL(*application_, Version()).WillByDefault(Return("17.0s (LMS Tech)"));
    // Another ProgID would get gmock's null pointer, and the acquisition would count as failed.
    // Return hands out the same fake each time, so an object acquired again after a release still
    // records into lisp_.
    ON_CALL(*application_, GetInterfaceObject("VL.Application.1"))
        .WillByDefault(Return(std::make_shared<FakeVisualLisp>(lisp_)));
  }
  void TearDown() override { ReleaseVLApplication(); }

  // NiceMock keeps gmock from warning about calls that a test sets no expectation for.
  std::shared_ptr<NiceMock<MockApplication>> application_ = std::make_shared<NiceMock<MockApplication>>();
  std::shared_ptr<FakeLispState> lisp_ = std::make_shared<FakeLispState>();
};

TEST_F(VisualLispBridgeTest, ProgIdFollowsTheFirstTwoCharactersOfTheVersion) {
  struct Case {
    const char* version;
    const char* prog_id;  // nullptr: fails
  };
  // Only two characters count: "160" is cut to "16" and gives the ProgID for 16, while "9.0" is
  // cut to "9.", which still has to read as the number 9. "R16" is cut to "R1", which is no
  // number, so the call fails.
  const Case cases[] = {
      {"16.2s (LMS Tech)", "VL.Application.16"}, {"16", "VL.Application.16"},
      {"17.0s (LMS Tech)", "VL.Application.1"},  {"15.0", "VL.Application.1"},
      {"160", "VL.Application.16"},              {"9.0", "VL.Application.1"},
      {"R16", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    NiceMock<MockApplication> application;
    ON_CALL(application, Version()).WillByDefault(Return(c.version));
    if (c.prog_id) {
      EXPECT_EQ(VLProgID(application), c.prog_id);
    } else {
      EXPECT_THROW(VLProgID(application), HostError);
    }
  }
}

TEST_F(VisualLispBridgeTest, AcquiresTheObjectOnceUntilReleased) {
  // Version is read once per acquisition, to choose the ProgID. The three evaluations below need
  // two acquisitions: one for the first text, none for the second, and one more after the release.
  EXPECT_CALL(*application_, Version()).Times(2);
  EXPECT_CALL(*application_, GetInterfaceObject(_)).Times(2);
  lisp_->evaluate = [](const std::string& text) { return Value(text == "(f)" ? "done" : "defined"); };

  EXPECT_EQ(EvaluateLisp(application_, "(defun f () \"done\")"), Value("defined"));
  EXPECT_EQ(EvaluateLisp(application_, "(f)"), Value("done"));
  ReleaseVLApplication();
  EXPECT_EQ(VLApplication, nullptr);
  EXPECT_EQ(EvaluateLisp(application_, "(f)"), Value("done"));
  EXPECT_EQ(lisp_->evaluated, (std::vector<std::string>{"(defun f () \"done\")", "(f)", "(f)"}));
}

TEST_F(VisualLispBridgeTest, AFailedAcquisitionIsTriedAgainNextTime) {
  // The two WillOnce actions also require exactly two calls: the failed attempt must not be
  // remembered, and the second must ask the host again.
  EXPECT_CALL(*application_, GetInterfaceObject(_))
      .WillOnce([](const std::string&) -> std::shared_ptr<host::Automation> {
        throw HostError(host_error::kNotFound, "unknown ProgID");
      })
      .WillOnce(Return(std::make_shared<FakeVisualLisp>(lisp_)));
  lisp_->evaluate = [](const std::string&) { return Value("x"); };

  // The HostError stays inside the bridge, which reports only that no object is held.
  EXPECT_FALSE(GetVLApplication(application_));
  EXPECT_EQ(EvaluateLisp(application_, "(x)"), Value("x"));
}

TEST_F(VisualLispBridgeTest, FailuresGiveEmptyAndKeepTheObject) {
  // The fake throws where AutoLISP would report an error. EvaluateLisp turns that into an empty
  // value, while TryEvaluateLisp shows it as none, so only the latter tells a failure from nil.
  lisp_->evaluate = [](const std::string&) -> Value {
    throw HostError(host_error::kFailed, "; error: no function definition: NOPE");
  };
  EXPECT_EQ(EvaluateLisp(application_, "(nope)"), Value());
  EXPECT_EQ(TryEvaluateLisp(application_, "(nope)"), std::nullopt);
  // A failed evaluation says nothing about the object itself, so it stays held and the next call
  // needs no new acquisition.
  EXPECT_NE(VLApplication, nullptr);

  EXPECT_EQ(EvaluateLisp(application_, ""), Value());

  // Now "read" answers with plain text instead of an expression object. The bridge checks for this
  // before calling "eval", so the evaluator set below must not run.
  lisp_->read_gives_object = false;
  lisp_->evaluate = [](const std::string&) { return Value("unreached"); };
  EXPECT_EQ(TryEvaluateLisp(application_, "(x)"), std::nullopt);
  EXPECT_EQ(lisp_->evaluated.size(), 2u);  // the two failing ones; eval never saw "(x)"
}

// Without EvaluateUnits (or when it fails or answers nonsense) the units go one by one, each
// text as TryEvaluateLisp sends it, a unit stopping at its first failing text.
TEST_F(VisualLispBridgeTest, UnitsGoOneByOneWhereTheHostCannotTakeThemTogether) {
  // The four units cover a value taken from the last text, a stop at a failing text, a unit
  // without texts, and a unit after a failed one. The unit without texts counts as completed with
  // an empty value, not as failed.
  const std::vector<std::vector<std::string>> units = {{"(a)", "(b)"}, {"(fail)", "(never)"}, {}, {"(c)"}};
  struct Case {
    const char* name;
    std::function<Value(const Value::Array&)> evaluate_units;
  };
  // With nullptr the fake throws that it has no such method. The third case answers 0 entries for
  // 4 units, which the bridge rejects as a whole. All three end in the same loop over the single
  // texts.
  const std::vector<Case> cases = {
      {"no such member", nullptr},
      {"the member fails", [](const Value::Array&) -> Value { throw HostError(host_error::kFailed, "busy"); }},
      {"an answer of another count", [](const Value::Array&) { return Value(Value::Array{}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The record grows over the whole test, so it is emptied for each case.
    lisp_->evaluated.clear();
    lisp_->evaluate_units = c.evaluate_units;
    lisp_->evaluate = [](const std::string& text) {
      if (text == "(fail)") throw HostError(host_error::kFailed, "; error: FAIL");
      return Value(text);
    };
    const std::vector<std::optional<Value>> values = TryEvaluateLispUnits(application_, units);
    EXPECT_EQ(values, (std::vector<std::optional<Value>>{Value("(b)"), std::nullopt, Value(), Value("(c)")}));
    // "(never)" is missing because its unit stopped at "(fail)", and "(c)" is there because a
    // failure ends only its own unit.
    EXPECT_EQ(lisp_->evaluated, (std::vector<std::string>{"(a)", "(b)", "(fail)", "(c)"}));
  }
}

TEST_F(VisualLispBridgeTest, UnitsTogetherInOneRequest) {
  Value::Array sent;
  // Keeps a copy of the request, so that its form can be checked after the call.
  lisp_->evaluate_units = [&](const Value::Array& units) {
    sent = units;
    // One outcome per unit, in the order sent: {true, value} or {false, message}. The message is
    // dropped and the unit gives none; {true, empty} stays a value.
    return Value(Value::Array{Value(Value::Array{Value(true), Value("points")}),
                              Value(Value::Array{Value(false), Value("AutoLISP error: bad argument type")}),
                              Value(Value::Array{Value(true), Value()})});
  };
  const std::vector<std::optional<Value>> values =
      TryEvaluateLispUnits(application_, {{"(defun f ())", "(f)"}, {"(g)"}, {"(setq a nil)"}});
  EXPECT_EQ(values, (std::vector<std::optional<Value>>{Value("points"), std::nullopt, Value()}));
  EXPECT_EQ(sent, (Value::Array{Value(Value::Array{Value("(defun f ())"), Value("(f)")}),
                                Value(Value::Array{Value("(g)")}), Value(Value::Array{Value("(setq a nil)")})}));
  // An accepted answer is final: the failed second unit is not tried again text by text.
  EXPECT_TRUE(lisp_->evaluated.empty());
}

// Units begun ahead are answered by the host's request object, or taken one by one as the host
// offers them; where the host lacks BeginUnits or its answers cannot be had, the first wait for
// a unit the host did not give makes one request at once, and where that fails too, goes one by
// one: each value given once, the same values each way, whether waited for unit by unit or all
// at once.
TEST_F(VisualLispBridgeTest, BegunUnitsFallBackToOneRequestThenOneByOne) {
  const std::vector<std::vector<std::string>> units = {{"(defun f ())", "(f)"}, {"(fail)"}};
  const Value answer(Value::Array{Value(Value::Array{Value(true), Value("(f)")}),
                                  Value(Value::Array{Value(false), Value("AutoLISP error: FAIL")})});
  auto answers = [&](const Value::Array&) { return answer; };
  auto failing = [](const Value::Array&) -> Value { throw HostError(host_error::kFailed, "busy"); };
  struct Case {
    const char* name;
    std::function<Value(const Value::Array&)> begun_answers, evaluate_units;
    bool offer_to_taker;
    size_t begun;
    std::vector<std::string> evaluated;
  };
  // In the first case the taker hears only "Done", so the first Await finds its unit not given and
  // fetches the answers. In the second the taker gets both outcomes, and the answers hold empty
  // entries that are skipped. In the fourth the fake records the units and then throws out of
  // BeginUnits while preparing the offers, so one request counts as begun although the bridge
  // holds none.
  const std::vector<Case> cases = {
      {"begun ahead, answered", answers, nullptr, false, 1, {}},
      {"begun ahead, taken", answers, nullptr, true, 1, {}},
      {"no BeginUnits: one request", nullptr, answers, false, 0, {}},
      {"answers failing: one request", failing, answers, true, 1, {}},
      {"neither member", nullptr, nullptr, false, 0, {"(defun f ())", "(f)", "(fail)"}},
  };
  // The object acquired in the first case stays held and shares lisp_, so each case overwrites the
  // state in place; pointing lisp_ at a new state would not reach that object.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *lisp_ = FakeLispState();
    lisp_->begun_answers = c.begun_answers;
    lisp_->evaluate_units = c.evaluate_units;
    lisp_->offer_to_taker = c.offer_to_taker;
    lisp_->evaluate = [](const std::string& text) {
      if (text == "(fail)") throw HostError(host_error::kFailed, "; error: FAIL");
      return Value(text);
    };
    std::vector<std::optional<Value>> values(units.size());
    std::vector<int> given(units.size(), 0);
    // The callback writes to values and given, which are declared before begun and so outlive it.
    // The counter reveals a unit given twice, which the values alone would hide.
    BegunLispUnits begun(application_, units, [&](size_t k, std::optional<Value> value) {
      values.at(k) = std::move(value);
      ++given.at(k);
    });
    ASSERT_EQ(lisp_->begun.size(), c.begun);
    if (c.begun) {
      EXPECT_EQ(lisp_->begun[0], (Value::Array{Value(Value::Array{Value("(defun f ())"), Value("(f)")}),
                                               Value(Value::Array{Value("(fail)")})}));
    }
    EXPECT_TRUE(lisp_->evaluated.empty()) << "nothing evaluated before Take";
    // Waits for the later unit first. Except where the taker already has the values, this wait
    // runs Take, which gives both units, and the two calls after it return at once.
    begun.Await(1);
    EXPECT_EQ(values[1], std::nullopt);
    // The failed unit's value equals the initial none, so only the count proves that it was given.
    EXPECT_EQ(given[1], 1);
    begun.Await(0);
    begun.Take();
    EXPECT_EQ(values, (std::vector<std::optional<Value>>{Value("(f)"), std::nullopt}));
    EXPECT_EQ(given, (std::vector<int>{1, 1}));
    EXPECT_EQ(lisp_->evaluated, c.evaluated);
  }
}

// The taker refuses what is no outcome of a unit begun, leaving it for the answers.
TEST_F(VisualLispBridgeTest, TheUnitTakerRefusesWhatIsNoOutcome) {
  // Set only so that the fake has BeginUnits and keeps the taker; with no offers made and Take not
  // called on the units, this answer is never asked for.
  lisp_->begun_answers = [](const Value::Array&) { return Value(); };
  BegunLispUnits begun(application_, {{"(f)"}}, [](size_t, std::optional<Value>) { FAIL() << "nothing to give"; });
  ASSERT_TRUE(lisp_->taker);
  const Value outcome(Value::Array{Value(true), Value("(f)")});
  // One unit was begun, so 0 is the only valid place. In order: an outcome that is no array, an
  // array of one entry, place 1 past the end, place -1, and a missing outcome.
  for (std::vector<Value> offer : {std::vector<Value>{Value(int32_t{0}), Value("no outcome")},
                                   std::vector<Value>{Value(int32_t{0}), Value(Value::Array{Value("(f)")})},
                                   std::vector<Value>{Value(int32_t{1}), outcome},
                                   std::vector<Value>{Value(int32_t{-1}), outcome},
                                   std::vector<Value>{Value(int32_t{0})}}) {
    // The taker gets the arguments by reference and moves an accepted outcome out of them, so a
    // copy is needed to show that a refusal moved nothing.
    const std::vector<Value> offered = offer;
    EXPECT_THROW(lisp_->taker->CallMethod("Take", offer), HostError);
    EXPECT_EQ(offer, offered) << "left as it was";
  }
}

// The fake's default evaluator returns an empty value, as for nil. The optional must hold it,
// since none is reserved for an evaluation that did not complete.
TEST_F(VisualLispBridgeTest, NilIsAValueNotAFailure) {
  ASSERT_TRUE(TryEvaluateLisp(application_, "(setq a nil)").has_value());
  EXPECT_TRUE(TryEvaluateLisp(application_, "(setq a nil)")->IsEmpty());
}

TEST_F(VisualLispBridgeTest, NoApplicationGivesEmpty) {
  // This holds because SetUp released the object: while one is held, GetVLApplication returns true
  // without looking at the application.
  EXPECT_FALSE(GetVLApplication(nullptr));
  EXPECT_EQ(TryEvaluateLisp(nullptr, "(x)"), std::nullopt);
}

}  // namespace
}  // namespace zav
