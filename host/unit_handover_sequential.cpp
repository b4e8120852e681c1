#include <vector>

#include "host/unit_handover.h"

namespace zav {

// Without threads every value a host gives is given on the caller's thread, before the caller
// asks for it: nothing waits.
struct UnitHandover::State {
  explicit State(size_t units) : given(units, false) {}
  std::vector<bool> given;
};

UnitHandover::UnitHandover(size_t units, size_t) : state_(std::make_unique<State>(units)) {}
UnitHandover::~UnitHandover() = default;

void UnitHandover::Given(size_t unit) { state_->given[unit] = true; }
void UnitHandover::Ended() {}
bool UnitHandover::AwaitGiven(size_t unit) { return state_->given[unit]; }
void UnitHandover::LetRun() {}

}  // namespace zav
