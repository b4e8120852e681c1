// A Visual LISP object for unit tests: the chain ActiveDocument -> Functions -> Item(name) ->
// funcall by member name, with "read" wrapping the text and "eval" answered by the test. For
// tests only.
#pragma once

#include <functional>
#include <memory>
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
  std::vector<Value::Array> begun;  // the units of each BeginUnits, in order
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
      return Make(Kind::kBegunUnits);
    }
    if (kind_ == Kind::kBegunUnits && name == "Answers") return state_->begun_answers(state_->begun.back());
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
  Value Make(Kind kind, std::string text = "") {
    return Value(Value::Object(std::make_shared<FakeVisualLisp>(state_, kind, std::move(text))));
  }

  std::shared_ptr<FakeLispState> state_;
  Kind kind_;
  std::string text_;
};

}  // namespace zav::testing
