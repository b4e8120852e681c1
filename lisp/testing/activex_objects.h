// For tests of AutoLISP code that drives ActiveX objects: the drawing editor's functions such
// code calls (vl-load-com, vlax-get-acad-object, vla-GetInterfaceObject, vlax-invoke-method,
// vlax-release-object, vl-catch-all-apply, vl-catch-all-error-p, vl-catch-all-error-message,
// princ) installed into an interpreter, over objects that the test supplies. Objects reach
// AutoLISP as entity names holding the test's object numbers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "lisp/interpreter.h"
#include "lisp/value.h"

namespace zav::lisp::testing {

class ActiveXObjects {
 public:
  virtual ~ActiveXObjects() = default;
  // The number of the editor's application object.
  virtual uint64_t Application() = 0;
  // An object created by its ProgID, as the application's GetInterfaceObject does; a failure
  // throws LispError with the platform's message.
  virtual uint64_t GetInterfaceObject(uint64_t application, const std::string& prog_id) = 0;
  // Calls a member by name with the arguments as AutoLISP passes them; a failure throws LispError.
  virtual Value InvokeMethod(uint64_t object, const std::string& member, std::span<const Value> arguments) = 0;
  virtual void Release(uint64_t object) = 0;
  // A text written to the command line (princ).
  virtual void CommandLine(const std::string& text) = 0;
};

// Defines the functions above in `interpreter`; `objects` must outlive it.
void InstallActiveXFunctions(Interpreter& interpreter, ActiveXObjects& objects);

}  // namespace zav::lisp::testing
