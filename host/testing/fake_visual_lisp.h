// A Visual LISP object for unit tests: the chain ActiveDocument -> Functions -> Item(name) ->
// funcall by member name, with "read" wrapping the text and "eval" answered by the test. For
// tests only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "host/automation.h"

namespace zav::testing {

struct FakeLispState {
  // The value of an evaluated text; may throw HostError like an AutoLISP error.
  std::function<Value(const std::string& text)> evaluate = [](const std::string&) { return Value(); };
  bool read_gives_object = true;
  // The document's answer to EvaluateUnits(units); unset: the document lacks that member, as
  // the platform's Visual LISP does.
  std::function<Value(const Value::Array& units)> evaluate_units;
  // The answer of the object that BeginUnits(units) gives, to its member Answers; unset: the
  // document lacks BeginUnits.
  std::function<Value(const Value::Array& units)> begun_answers;
  // Whether BeginUnits offers each outcome to the taker it was given, as a host that evaluates
  // them at once does, Answers then leaving those it took empty. Either way the taker is told
  // Done before BeginUnits returns.
  bool offer_to_taker = false;
  std::vector<Value::Array> begun;  // the units of each BeginUnits, in order
  std::shared_ptr<host::Automation> taker;  // of the last BeginUnits, none without
  std::vector<std::string> evaluated;  // texts handed to eval, in order
};

class FakeVisualLisp : public host::Automation {
 public:
  enum class Kind { kApplication, kDocument, kFunctions, kFunction, kExpression, kBegunUnits };

  FakeVisualLisp(std::shared_ptr<FakeLispState> state, Kind kind = Kind::kApplication,
                 std::string text = "")
      : state_(std::move(state)), kind_(kind), text_(std::move(text)) {}

  Value GetProperty(const std::string& name) override {
    if (kind_ == Kind::kApplication && name == "ActiveDocument") return Make(Kind::kDocument);
    if (kind_ == Kind::kDocument && name == "Functions") return Make(Kind::kFunctions);
    throw HostError(host_error::kNotFound, "no property " + name);
  }
  void PutProperty(const std::string& name, const Value&) override {
    throw HostError(host_error::kNotFound, "no property " + name);
  }
  Value CallMethod(const std::string& name, std::vector<Value>& arguments) override {
    if (kind_ == Kind::kFunctions && name == "Item") return Make(Kind::kFunction, arguments.at(0).AsText());
    if (kind_ == Kind::kDocument && name == "EvaluateUnits" && state_->evaluate_units) {
      return state_->evaluate_units(arguments.at(0).AsArray());
    }
    if (kind_ == Kind::kDocument && name == "BeginUnits" && state_->begun_answers) {
      state_->begun.push_back(arguments.at(0).AsArray());
      state_->taker = arguments.size() > 1 ? arguments[1].AsObject() : nullptr;
      auto begun = std::make_shared<FakeVisualLisp>(state_, Kind::kBegunUnits);
      if (state_->taker) begun->OfferToTaker();
      return Value(Value::Object(std::move(begun)));
    }
    if (kind_ == Kind::kBegunUnits && name == "Answers") return Answers();
    if (kind_ == Kind::kFunction && name == "funcall" && text_ == "read") {
      std::string text = arguments.at(0).AsText();
      if (text.empty()) throw HostError(host_error::kFailed, "nothing to read");
      return state_->read_gives_object ? Make(Kind::kExpression, text) : Value(text);
    }
    if (kind_ == Kind::kFunction && name == "funcall" && text_ == "eval") {
      auto& expression = dynamic_cast<FakeVisualLisp&>(*arguments.at(0).AsObject());
      state_->evaluated.push_back(expression.text_);
      return state_->evaluate(expression.text_);
    }
    throw HostError(host_error::kNotFound, "no method " + name);
  }

 private:
  void OfferToTaker() {
    if (state_->offer_to_taker) {
      Value::Array entries = state_->begun_answers(state_->begun.back()).TakeArray();
      for (size_t k = 0; k < entries.size(); ++k) {
        std::vector<Value> offer{Value(static_cast<int32_t>(k)), std::move(entries[k])};
        if (state_->taker->CallMethod("Take", offer).AsBool()) entries[k] = Value();
        else entries[k] = std::move(offer[1]);
      }
      kept_answer_ = Value(std::move(entries));
    }
    std::vector<Value> none;
    state_->taker->CallMethod("Done", none);
  }

  Value Answers() {
    if (kept_answer_) return std::move(*kept_answer_);
    return state_->begun_answers(state_->begun.back());
  }

  Value Make(Kind kind, std::string text = "") {
    return Value(Value::Object(std::make_shared<FakeVisualLisp>(state_, kind, std::move(text))));
  }

  std::shared_ptr<FakeLispState> state_;
  Kind kind_;
  std::string text_;
  std::optional<Value> kept_answer_;  // what the taker left of the begun units' answer
};

}  // namespace zav::testing
