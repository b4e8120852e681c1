// Where the host's threads hand the values of begun units over to their caller: which units
// have been given, whether the host offers more, and how far ahead of the caller its threads may
// run. Where the platform has no threads (the Windows build, whose host gives nothing from
// threads of its own), nothing ever waits.
#pragma once

#include <cstddef>
#include <memory>

namespace zav {

class UnitHandover {
 public:
  // `ahead`: how many units past the last one awaited a host's thread may give before it waits
  // (0: never; the last unit, which a host may take up first, never waits).
  UnitHandover(size_t units, size_t ahead);
  ~UnitHandover();
  UnitHandover(const UnitHandover&) = delete;
  UnitHandover& operator=(const UnitHandover&) = delete;

  // A host's thread: unit `unit` has been given. Returns once that thread may go on; at once on
  // the thread that made the hand-over, where a host may give values too.
  void Given(size_t unit);
  // The host gives no more.
  void Ended();
  // The caller: returns true once unit `unit` is given, false once the host gives no more
  // without it. The host's threads held back behind `unit` go on.
  bool AwaitGiven(size_t unit);
  // The host's threads are held back no longer (the caller waits for them all, or leaves).
  void LetRun();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zav
