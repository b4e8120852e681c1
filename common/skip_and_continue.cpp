#include "common/skip_and_continue.h"

#include "common/errors.h"

namespace zav {

void SkipAndContinue::Record(std::exception_ptr failure) {
  failed_ = true;
  try {
    std::rethrow_exception(failure);
  } catch (const HostError& e) {
    number_ = e.Number();
    message_ = e.what();
  } catch (const std::exception& e) {
    number_ = host_error::kFailed;
    message_ = e.what();
  } catch (...) {
    number_ = host_error::kFailed;
    message_ = "unknown failure";
  }
}

}  // namespace zav
