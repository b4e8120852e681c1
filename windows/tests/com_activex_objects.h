// The drawing editor's ActiveX functions of AutoLISP over real COM objects, for running the
// add-in's command file in the Wine suite: vla-GetInterfaceObject creates in-process by ProgID,
// vlax-invoke-method calls by name as AutoLISP does (integers as 32-bit, objects as IDispatch),
// and every call is first checked against the object's type library.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <wrl/client.h>

#include "lisp/testing/activex_objects.h"
#include "windows/win32.h"

namespace zav::win::testing {

class ComActiveXObjects : public lisp::testing::ActiveXObjects {
 public:
  explicit ComActiveXObjects(IDispatch* application);

  uint64_t Application() override { return kApplication; }
  uint64_t GetInterfaceObject(uint64_t application, const std::string& prog_id) override;
  lisp::Value InvokeMethod(uint64_t object, const std::string& member, std::span<const lisp::Value> arguments) override;
  void Release(uint64_t object) override;
  void CommandLine(const std::string& text) override { command_line += text; }

  std::string command_line;
  // Calls that do not match the type library: member, argument count or argument type.
  std::vector<std::string> mismatches;
  // Each call that reached the object: "MEMBER arg arg ...", as the type library names the member.
  std::vector<std::string> calls;
  size_t LiveObjects() const { return objects_.size(); }

 private:
  static constexpr uint64_t kApplication = 1;
  IDispatch& Object(uint64_t number);
  void CheckAgainstTypeLibrary(IDispatch& object, const std::string& member, std::span<const lisp::Value> arguments);

  std::map<uint64_t, Microsoft::WRL::ComPtr<IDispatch>> objects_;
  uint64_t next_ = kApplication + 1;
};

}  // namespace zav::win::testing
