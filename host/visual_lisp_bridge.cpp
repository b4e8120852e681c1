#include "host/visual_lisp_bridge.h"

#include <functional>
#include <vector>

#include "common/errors.h"
#include "common/skip_and_continue.h"
#include "common/text.h"
#include "host/unit_handover.h"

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

// The active document's member `member` called with the units as its requests take them (an
// array of arrays of texts), and a taker object where one is given.
Value CallWithUnits(const char* member, const std::vector<std::vector<std::string>>& units,
                    std::shared_ptr<host::Automation> taker = nullptr) {
  Value::Array unit_texts;
  unit_texts.reserve(units.size());
  for (const std::vector<std::string>& unit : units) unit_texts.emplace_back(Value::Array(unit.begin(), unit.end()));
  std::vector<Value> arguments{Value(std::move(unit_texts))};
  if (taker) arguments.emplace_back(Value::Object(std::move(taker)));
  auto document = VLApplication->GetProperty("ActiveDocument").AsObject();
  return document->CallMethod(member, arguments);
}

// The value of a unit from its outcome, {true, value} or {false, message}, moved out of it: none
// when the unit failed. Fails on an outcome of another form, leaving it as it was.
std::optional<Value> OutcomeValue(Value& entry) {
  const auto* outcome = std::get_if<Value::Array>(&entry.Data());
  if (outcome == nullptr || outcome->size() != 2 || !std::holds_alternative<bool>((*outcome)[0].Data())) {
    throw HostError(host_error::kTypeMismatch, "EvaluateUnits answered no outcome");
  }
  Value::Array pair = entry.TakeArray();
  if (!pair[0].AsBool()) return std::nullopt;
  return std::move(pair[1]);
}

// Hands the host's answer to EvaluateUnits or Answers to `each`, unit by unit: one entry per
// unit, its outcome, or nothing for a unit whose outcome a taker took (only where
// `taken_allowed`). Fails on an answer of another form.
void GiveUnitValues(Value answer, size_t units, bool taken_allowed,
                    const std::function<void(size_t, std::optional<Value>)>& each) {
  Value::Array entries = answer.TakeArray();
  if (entries.size() != units) throw HostError(host_error::kTypeMismatch, "EvaluateUnits answered another count");
  for (size_t k = 0; k < units; ++k) {
    if (taken_allowed && entries[k].IsEmpty()) continue;
    each(k, OutcomeValue(entries[k]));
  }
}

std::vector<std::optional<Value>> UnitValues(Value answer, size_t units) {
  std::vector<std::optional<Value>> values(units);
  GiveUnitValues(std::move(answer), units, false,
                 [&](size_t k, std::optional<Value> value) { values[k] = std::move(value); });
  return values;
}

}  // namespace

// What the host's threads hand over, shared by the caller and the taker that the host calls.
struct BegunLispUnits::Handover {
  Handover(EachValue given_to, size_t count, size_t ahead) : each(std::move(given_to)), units(count, ahead) {}
  EachValue each;
  UnitHandover units;
};

namespace {

// The taker that BeginUnits hands each unit's outcome to, on the host's thread that evaluated
// it: "Take"(unit, outcome) gives the unit's value to `each` and answers true; "Done"() says
// that no more come. Arguments of another form fail, the outcome left as it was for the answers.
class UnitTaker : public host::Automation {
 public:
  UnitTaker(std::shared_ptr<BegunLispUnits::Handover> handover, size_t units)
      : handover_(std::move(handover)), units_(units) {}
  Value GetProperty(const std::string& name) override { Unknown(name); }
  void PutProperty(const std::string& name, const Value&) override { Unknown(name); }
  Value CallMethod(const std::string& name, std::vector<Value>& arguments) override {
    BegunLispUnits::Handover& h = *handover_;
    if (name == "Done") {
      h.units.Ended();
      return Value();
    }
    if (name != "Take") Unknown(name);
    if (arguments.size() != 2) throw HostError(host_error::kInvalidArgument, "Take takes a unit and its outcome");
    const int32_t unit = arguments[0].AsInt32();
    if (unit < 0 || static_cast<size_t>(unit) >= units_) {
      throw HostError(host_error::kInvalidArgument, "Take of a unit not begun");
    }
    // Moved on: the text is let go on this thread, which made it.
    h.each(static_cast<size_t>(unit), OutcomeValue(arguments[1]));
    h.units.Given(static_cast<size_t>(unit));
    return Value(true);
  }

 private:
  [[noreturn]] static void Unknown(const std::string& name) {
    throw HostError(host_error::kNotFound, "the unit taker has no member " + name);
  }
  std::shared_ptr<BegunLispUnits::Handover> handover_;
  size_t units_;
};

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
                               std::vector<std::vector<std::string>> units, EachValue each, size_t ahead)
    : application_(application),
      units_(std::move(units)),
      handover_(std::make_shared<Handover>(std::move(each), units_.size(), ahead)) {
  if (units_.empty() || !GetVLApplication(application_)) return;
  SkipAndContinue mode;  // a host without the member, or one whose member fails: evaluated in Take
  mode.Step([&] {
    begun_ = CallWithUnits("BeginUnits", units_, std::make_shared<UnitTaker>(handover_, units_.size())).AsObject();
  });
}

BegunLispUnits::~BegunLispUnits() {
  if (handover_) handover_->units.LetRun();
}

void BegunLispUnits::Await(size_t unit) {
  if (taken_) return;
  if (begun_ && handover_->units.AwaitGiven(unit)) return;
  Take();
}

void BegunLispUnits::Take() {
  if (taken_) return;
  taken_ = true;
  handover_->units.LetRun();
  if (begun_) {
    SkipAndContinue mode;  // answers that cannot be had: the units are evaluated again below
    std::vector<Value> no_arguments;
    mode.Step([&] {
      GiveUnitValues(begun_->CallMethod("Answers", no_arguments), units_.size(), true, handover_->each);
    });
    begun_.reset();
    if (!mode.Failed()) return;
  }
  std::vector<std::optional<Value>> values = TryEvaluateLispUnits(application_, units_);
  for (size_t k = 0; k < values.size(); ++k) handover_->each(k, std::move(values[k]));
}

Value EvaluateLisp(const std::shared_ptr<host::HostApplication>& application, std::string_view text) {
  return TryEvaluateLisp(application, text).value_or(Value());
}

}  // namespace zav
