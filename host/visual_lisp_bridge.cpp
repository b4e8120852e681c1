#include "host/visual_lisp_bridge.h"

#include <vector>

#include "common/errors.h"
#include "common/skip_and_continue.h"
#include "common/text.h"

namespace zav {

std::shared_ptr<host::Automation> VLApplication;

namespace {

constexpr int kVersion16 = 16;

// The function object of that name in the active document's AutoLISP namespace, called with one
// argument. The chain is walked from VLApplication on every call.
Value CallLispFunction(const std::string& name, Value argument) {
  auto document = VLApplication->GetProperty("ActiveDocument").AsObject();
  auto functions = document->GetProperty("Functions").AsObject();
  std::vector<Value> item_arguments{Value(name)};
  auto function = functions->CallMethod("Item", item_arguments).AsObject();
  std::vector<Value> call_arguments{std::move(argument)};
  return function->CallMethod("funcall", call_arguments);
}

// The active document's member `member` called with the units as its requests take them: an
// array of arrays of texts.
Value CallWithUnits(const char* member, const std::vector<std::vector<std::string>>& units) {
  Value::Array unit_texts;
  unit_texts.reserve(units.size());
  for (const std::vector<std::string>& unit : units) unit_texts.emplace_back(Value::Array(unit.begin(), unit.end()));
  std::vector<Value> arguments{Value(std::move(unit_texts))};
  auto document = VLApplication->GetProperty("ActiveDocument").AsObject();
  return document->CallMethod(member, arguments);
}

// The values of the units from the host's answer to EvaluateUnits: one entry per unit,
// {true, value} or {false, message}. Fails on an answer of another form.
std::vector<std::optional<Value>> UnitValues(Value answer, size_t units) {
  Value::Array entries = answer.TakeArray();
  if (entries.size() != units) throw HostError(host_error::kTypeMismatch, "EvaluateUnits answered another count");
  std::vector<std::optional<Value>> values;
  values.reserve(units);
  for (Value& entry : entries) {
    Value::Array outcome = entry.TakeArray();
    if (outcome.size() != 2) throw HostError(host_error::kTypeMismatch, "EvaluateUnits answered no outcome");
    if (outcome[0].AsBool()) values.emplace_back(std::move(outcome[1]));
    else values.emplace_back();
  }
  return values;
}

}  // namespace

std::string VLProgID(host::HostApplication& application) {
  std::string version = application.Version();
  std::optional<double> major = ParseWholeNumber(version.substr(0, 2));
  if (!major) {
    throw HostError(host_error::kTypeMismatch, "host version does not begin with a number: " + version);
  }
  return *major == kVersion16 ? "VL.Application.16" : "VL.Application.1";
}

bool GetVLApplication(const std::shared_ptr<host::HostApplication>& application) {
  if (VLApplication) return true;
  if (!application) return false;
  SkipAndContinue mode;  // a failing acquisition leaves VLApplication none
  mode.Step([&] { VLApplication = application->GetInterfaceObject(VLProgID(*application)); });
  return VLApplication != nullptr;
}

void ReleaseVLApplication() { VLApplication.reset(); }

std::optional<Value> TryEvaluateLisp(const std::shared_ptr<host::HostApplication>& application,
                                     std::string_view text) {
  std::string expression_text(text);
  if (!GetVLApplication(application)) return std::nullopt;
  SkipAndContinue mode;  // an unreadable text or an AutoLISP error gives no value
  return mode.Value([&] {
    Value expression = CallLispFunction("read", Value(expression_text));
    if (!expression.IsObject()) {
      throw HostError(host_error::kTypeMismatch, "read gave no expression object");
    }
    return CallLispFunction("eval", std::move(expression));
  });
}

std::vector<std::optional<Value>> TryEvaluateLispUnits(const std::shared_ptr<host::HostApplication>& application,
                                                       const std::vector<std::vector<std::string>>& units) {
  if (units.empty() || !GetVLApplication(application)) return std::vector<std::optional<Value>>(units.size());
  SkipAndContinue mode;  // a host without the member, or one whose member fails: one by one
  auto together = mode.Value([&] { return UnitValues(CallWithUnits("EvaluateUnits", units), units.size()); });
  if (together) return std::move(*together);
  std::vector<std::optional<Value>> values;
  values.reserve(units.size());
  for (const std::vector<std::string>& unit : units) {
    std::optional<Value> value = Value();
    for (const std::string& text : unit) {
      if (!(value = TryEvaluateLisp(application, text))) break;
    }
    values.push_back(std::move(value));
  }
  return values;
}

BegunLispUnits::BegunLispUnits(const std::shared_ptr<host::HostApplication>& application,
                               std::vector<std::vector<std::string>> units)
    : application_(application), units_(std::move(units)) {
  if (units_.empty() || !GetVLApplication(application_)) return;
  SkipAndContinue mode;  // a host without the member, or one whose member fails: evaluated in Take
  mode.Step([&] { begun_ = CallWithUnits("BeginUnits", units_).AsObject(); });
}

std::vector<std::optional<Value>> BegunLispUnits::Take() {
  if (begun_) {
    SkipAndContinue mode;  // answers that cannot be had: the units are evaluated again below
    std::vector<Value> no_arguments;
    auto answers = mode.Value([&] { return UnitValues(begun_->CallMethod("Answers", no_arguments), units_.size()); });
    begun_.reset();
    if (answers) return std::move(*answers);
  }
  return TryEvaluateLispUnits(application_, units_);
}

Value EvaluateLisp(const std::shared_ptr<host::HostApplication>& application, std::string_view text) {
  return TryEvaluateLisp(application, text).value_or(Value());
}

}  // namespace zav
