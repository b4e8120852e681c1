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

Value EvaluateLisp(const std::shared_ptr<host::HostApplication>& application, std::string_view text) {
  return TryEvaluateLisp(application, text).value_or(Value());
}

}  // namespace zav
