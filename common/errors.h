// The typed failures of the system and its stand-ins: one base, one kind per source.
// A failing host member throws HostError with its number; files and AutoLISP have their own kinds.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zav {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A host member that failed. The number is what the host reports (an HRESULT-like value).
class HostError : public Error {
 public:
  HostError(int32_t number, const std::string& message) : Error(message), number_(number) {}
  int32_t Number() const { return number_; }

 private:
  int32_t number_;
};

// Numbers the host stand-ins report; the values follow the automation conventions
// (E_FAIL, DISP_E_MEMBERNOTFOUND, ...), so that both faces report alike.
namespace host_error {
inline constexpr int32_t kFailed = static_cast<int32_t>(0x80004005);          // unspecified failure
inline constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057);
inline constexpr int32_t kNotFound = static_cast<int32_t>(0x80020006);        // unknown name / key
inline constexpr int32_t kDuplicate = static_cast<int32_t>(0x800700B7);       // name already present
inline constexpr int32_t kCancelled = static_cast<int32_t>(0x80020009);       // user cancelled a pick
inline constexpr int32_t kNoActiveDocument = static_cast<int32_t>(0x80040005);
inline constexpr int32_t kTypeMismatch = static_cast<int32_t>(0x80020005);
inline constexpr int32_t kOutOfRange = static_cast<int32_t>(0x8002000B);
inline constexpr int32_t kInjected = static_cast<int32_t>(0x8000FFFF);        // fault injection
}  // namespace host_error

}  // namespace zav
