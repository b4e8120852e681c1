#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "host/unit_handover.h"

namespace zav {

struct UnitHandover::State {
  State(size_t units, size_t most_ahead) : given(units, false), ahead(most_ahead) {}
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable given_or_ended;  // the caller waits on it
  std::condition_variable caught_up;       // the host's threads held back wait on it
  std::vector<bool> given;  // by unit
  bool ended = false;       // the host gives no more
  const size_t ahead;
  size_t awaited = 0;     // the last unit the caller waited for
  bool held_back = true;  // false once the caller waits for them all, or leaves
  int holding = 0;        // host threads held back now
};

UnitHandover::UnitHandover(size_t units, size_t ahead) : state_(std::make_unique<State>(units, ahead)) {}
UnitHandover::~UnitHandover() = default;

void UnitHandover::Given(size_t unit) {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  s.given[unit] = true;
  s.given_or_ended.notify_all();
  if (s.ahead == 0 || unit + 1 == s.given.size() || std::this_thread::get_id() == s.caller) return;
  ++s.holding;
  s.caught_up.wait(lock, [&] { return !s.held_back || unit < s.awaited + s.ahead; });
  --s.holding;
}

void UnitHandover::Ended() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    s.ended = true;
  }
  s.given_or_ended.notify_all();
}

bool UnitHandover::AwaitGiven(size_t unit) {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  if (unit > s.awaited) {
    s.awaited = unit;
    if (s.holding > 0) s.caught_up.notify_all();
  }
  s.given_or_ended.wait(lock, [&] { return s.given[unit] || s.ended; });
  return s.given[unit];
}

void UnitHandover::LetRun() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    s.held_back = false;
  }
  s.caught_up.notify_all();
}

}  // namespace zav
