// An automation object reached by member name over IDispatch: GetIDsOfNames, then Invoke.
// A failing call throws zav::HostError with the HRESULT, or the scode of the EXCEPINFO that
// the object filled in, and the member's name and the object's description in the message.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <wrl/client.h>

#include "host/automation.h"
#include "windows/variant.h"
#include "windows/win32.h"

namespace zav::win {

class DispatchObject : public host::Automation {
 public:
  explicit DispatchObject(IDispatch* object);  // holds a reference; `object` must not be null
  IDispatch* Get() const { return object_.Get(); }

  // Arguments are in the order of the member's parameters; by-reference ones (Variant::ByRef)
  // receive what the member writes back.
  Variant Call(const std::string& method, std::vector<Variant>& arguments);
  Variant Call(const std::string& method);
  Variant Read(const std::string& property);
  void Write(const std::string& property, Variant value);

  // host::Automation: the same with zav::Value; CallMethod passes every argument by
  // reference and copies back what the method wrote.
  Value GetProperty(const std::string& name) override;
  void PutProperty(const std::string& name, const Value& value) override;
  Value CallMethod(const std::string& name, std::vector<Value>& arguments) override;

 private:
  DISPID MemberId(const std::string& name);
  Variant Invoke(const std::string& name, WORD flags, std::vector<Variant>& arguments);

  Microsoft::WRL::ComPtr<IDispatch> object_;
  std::unordered_map<std::string, DISPID> member_ids_;
};

}  // namespace zav::win
