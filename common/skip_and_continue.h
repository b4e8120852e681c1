// Skip-and-continue: the error mode of procedures whose failing statements are abandoned
// one by one while the procedure goes on. The only `try` of that mode lives here. Running out of
// memory (std::bad_alloc) is not skipped: it passes on to the caller.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace zav {

class SkipAndContinue {
 public:
  // Runs one statement. A failure is swallowed and remembered; the result says whether the
  // statement completed.
  template <class Statement>
  bool Step(Statement&& statement) {
    try {
      std::forward<Statement>(statement)();
      return true;
    } catch (const std::bad_alloc&) {
      throw;  // running out of memory is no failure of the host: it ends the whole procedure
    } catch (...) {
      Record(std::current_exception());
      return false;
    }
  }

  // Runs one expression; its value, or none when it failed.
  template <class Expression>
  auto Value(Expression&& expression) -> std::optional<std::invoke_result_t<Expression>> {
    try {
      return std::forward<Expression>(expression)();
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
      Record(std::current_exception());
      return std::nullopt;
    }
  }

  // Whether a failure is pending, its number (0 when none) and its message.
  bool Failed() const { return failed_; }
  int32_t LastErrorNumber() const { return number_; }
  const std::string& LastErrorMessage() const { return message_; }
  void Clear() {
    failed_ = false;
    number_ = 0;
    message_.clear();
  }

 private:
  void Record(std::exception_ptr failure);

  bool failed_ = false;
  int32_t number_ = 0;
  std::string message_;
};

}  // namespace zav
