// Runs AutoLISP text inside the drawing editor through its Visual LISP automation object, held
// from the first use until released. Every member of that object is reached by name.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/value.h"
#include "host/cad_host.h"

namespace zav {

// The held Visual LISP object; none at load and after every release.
extern std::shared_ptr<host::Automation> VLApplication;

// "VL.Application.16" when the first two characters of the host's version read 16, else
// "VL.Application.1". Fails when they do not read as a number, or when the host fails.
std::string VLProgID(host::HostApplication& application);

// Acquires VLApplication unless it is held; true when it is held afterwards. Never fails.
bool GetVLApplication(const std::shared_ptr<host::HostApplication>& application);

// Lets VLApplication go; nothing is done on the Visual LISP side.
void ReleaseVLApplication();

// The value of one AutoLISP expression evaluated in the active document's namespace; empty when
// the object cannot be had, the text cannot be read or the evaluation fails. Never fails.
Value EvaluateLisp(const std::shared_ptr<host::HostApplication>& application, std::string_view text);

// The same, but says whether the evaluation completed: none when it did not.
std::optional<Value> TryEvaluateLisp(const std::shared_ptr<host::HostApplication>& application,
                                     std::string_view text);

// Units of AutoLISP text, each a list of texts that TryEvaluateLisp would evaluate in order,
// stopping at the first that fails: for each unit the value of its last text, or none when one
// failed (or the object cannot be had). The units must not depend on what another unit defines
// and must not change the drawing. A host whose Visual LISP document has the member
// "EvaluateUnits" evaluates them all in one request, in parallel; the namespace afterwards holds
// what the last unit left, and only the last unit's value may be an expression object (another
// unit giving one counts as failed). Where that member is missing or fails, the units are
// evaluated here one by one, each text as TryEvaluateLisp does. Never fails.
std::vector<std::optional<Value>> TryEvaluateLispUnits(const std::shared_ptr<host::HostApplication>& application,
                                                       const std::vector<std::vector<std::string>>& units);

// Units as TryEvaluateLispUnits takes them, begun so that the host evaluates them while the caller
// goes on, each value handed to `each` as soon as it is had: a host whose Visual LISP document
// has the member "BeginUnits" starts them (after the units begun before them) and hands each
// unit's outcome, as the unit completes, to a taker object (member "Take"), which gives it to
// `each` on the host's thread that evaluated it; the taker is told "Done" once no more come. The
// answer object's member "Answers" waits for them all and gives what no taker took, which Take
// gives to `each` on the caller's thread. Where that member is missing or fails, or the answers
// cannot be had, Take evaluates the units as TryEvaluateLispUnits does and gives every value to
// `each` (again, for those given already: the later value stands). `each` is called from several
// threads at once, never twice at once for one unit, and must not fail. With `ahead`, a host's
// thread that has given a unit more than `ahead` places past the last one awaited waits until
// the caller catches up (the last unit excepted, which a host may take up first), so that the
// values given and not yet used stay few. While units are begun and not taken, the caller leaves
// the drawing's entities that they read as they are, uses the AutoLISP namespace only to begin
// more units (its other members wait) and drops no AutoLISP values of it. Never fails.
class BegunLispUnits {
 public:
  // The unit's place in the request and its value, none when it failed.
  using EachValue = std::function<void(size_t unit, std::optional<Value> value)>;

  BegunLispUnits(const std::shared_ptr<host::HostApplication>& application, std::vector<std::vector<std::string>> units,
                 EachValue each, size_t ahead = 0);
  BegunLispUnits(BegunLispUnits&&) = default;
  BegunLispUnits& operator=(BegunLispUnits&&) = delete;  // the host may be at work for the one replaced
  ~BegunLispUnits();  // lets the host's threads run on, then waits for the host while it evaluates
  // Returns when unit `unit`'s value has been given to `each`: at once when it has, else once the
  // host's thread gives it, or, where the host offers it no more, once Take has given the rest.
  void Await(size_t unit);
  // Returns when every unit's value has been given to `each`, waiting for the host while it
  // evaluates (its threads no longer held back). Later calls do nothing.
  void Take();

  // What the host's threads hand over to the caller, through the taker.
  struct Handover;

 private:
  std::shared_ptr<host::HostApplication> application_;
  std::vector<std::vector<std::string>> units_;  // for the evaluation without the host's request
  std::shared_ptr<Handover> handover_;           // shared with the taker that the host calls
  std::shared_ptr<host::Automation> begun_;      // the host's request, none when it was not made
  bool taken_ = false;
};

}  // namespace zav
