// The by-name automation interface: get a property or call a method by its name, as
// late-bound members and the Visual LISP object are reached. Failures throw HostError.
#pragma once

#include <string>
#include <vector>

#include "common/value.h"

namespace zav::host {

class Automation {
 public:
  virtual ~Automation() = default;
  virtual Value GetProperty(const std::string& name) = 0;
  virtual void PutProperty(const std::string& name, const Value& value) = 0;
  // Arguments are passed by reference: a method may write back into them (out parameters).
  virtual Value CallMethod(const std::string& name, std::vector<Value>& arguments) = 0;
};

}  // namespace zav::host
