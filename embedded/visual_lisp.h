// The embedded editor's Visual LISP automation object, reached by member name only:
// application "ActiveDocument" -> document "Functions" -> collection "Item"(name) -> function
// "funcall"(arguments...). Each embedded document has its own AutoLISP namespace.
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
// another document's value or no AutoLISP value kTypeMismatch. The members are fault-injection
// points: "VLApplication.ActiveDocument", "VLDocument.Functions", "VLFunctions.Item",
// "VLFunction.funcall".
std::shared_ptr<host::Automation> MakeVisualLispApplication(Application& application);

}  // namespace zav::embedded
