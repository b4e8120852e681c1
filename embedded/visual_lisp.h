// The embedded editor's Visual LISP automation object, reached by member name only:
// application "ActiveDocument" -> document "Functions" -> collection "Item"(name) -> function
// "funcall"(arguments...); and document "EvaluateUnits"(units), which evaluates many independent
// units of AutoLISP text at once on worker threads, or "BeginUnits"(units), which does so while
// the caller goes on. Each embedded document has its own AutoLISP
// namespace.
#pragma once

#include <memory>

#include "embedded/editor.h"
#include "host/automation.h"

namespace zav::embedded {

inline constexpr const char* kVisualLispProgIds[] = {"VL.Application.16", "VL.Application.1"};

// Lets the application's GetInterfaceObject answer both ProgIDs with a Visual LISP object.
void RegisterVisualLisp(Application& application);

// A Visual LISP application object over `application` (what GetInterfaceObject hands out).
// funcall gives nil as empty, a string as text, an integer as a 32-bit integer, a real as a
// double, anything else (T, symbols, lists, entity names, functions) as an expression object
// that funcall takes back; "read" always gives an expression object. Failures are HostErrors:
// an AutoLISP error kFailed, Item of a name without a function kNotFound, an argument that is
// another document's value or no AutoLISP value kTypeMismatch.
// EvaluateUnits takes an array of units, each an array of texts, and gives an array with one
// entry per unit: {true, value} when its texts were each read and evaluated in order (as read and
// eval through funcall, each with a fresh budget) and value is that of the last, {false, message}
// when one failed (the rest of the unit is not evaluated). The units must not depend on what
// another unit defines and must not change the drawing: all but the last are evaluated by
// interpreters of worker threads (one each, reading the drawing under a lock), the last by the
// namespace's own, which afterwards holds what that unit left. A value that is no nil, text or
// number fails its unit unless it is the last one's. With one hardware thread, or one unit, the
// namespace's interpreter evaluates them all in order. A malformed argument is kInvalidArgument.
// BeginUnits takes the same argument, starts the evaluation on a thread of its own and gives at
// once an object whose member "Answers" waits for it and gives what EvaluateUnits would have (once;
// a malformed argument fails BeginUnits itself). An optional second argument, a taker object, is
// offered each unit's outcome as soon as the unit completes, on the thread that evaluated it:
// "Take"(unit's place, outcome); when it answers true it has taken the outcome (it may move it
// out of its argument) and Answers holds nothing in that unit's entry; when it answers otherwise
// or fails, the outcome stays for Answers. Once the units are done, or their evaluation ended
// otherwise, the taker is told "Done"() (once, on the evaluating thread). Requests and members
// use the namespace in the order they were made: units begun while others are not done wait
// for them on their own thread, not on the caller's; a member waits for the units begun before
// it. The caller must not drop AutoLISP values of the namespace while units are not done.
// The drawing may be changed meanwhile by the thread that owns it (Drawing's rule for readers).
// The members are fault-injection points: "VLApplication.ActiveDocument", "VLDocument.Functions",
// "VLDocument.EvaluateUnits", "VLDocument.BeginUnits", "VLUnits.Answers", "VLFunctions.Item",
// "VLFunction.funcall".
std::shared_ptr<host::Automation> MakeVisualLispApplication(Application& application);

}  // namespace zav::embedded
