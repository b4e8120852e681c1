// The embedded editor's Visual LISP automation object, reached by member name only:
// application "ActiveDocument" -> document "Functions" -> collection "Item"(name) -> function
// "funcall"(arguments...). Each embedded document has its own AutoLISP namespace.
// Values come back as: nil -> empty, string -> text, integer -> 32-bit integer, real -> double,
// anything else (T, symbols, lists, entity names, functions) -> an expression object that
// funcall takes back unchanged. "read" always gives an expression object.
#pragma once

#include <memory>

#include "embedded/editor.h"
#include "host/automation.h"
#include "lisp/interpreter.h"

namespace zav::embedded {

inline constexpr const char* kVisualLispProgIds[] = {"VL.Application.16", "VL.Application.1"};

// Lets the application's GetInterfaceObject answer both ProgIDs with a Visual LISP object.
void RegisterVisualLisp(Application& application);

// A Visual LISP application object over `application` (what GetInterfaceObject hands out).
std::shared_ptr<host::Automation> MakeVisualLispApplication(Application& application);

// The AutoLISP namespace of a document, made on first use (for tests and tools).
lisp::Interpreter& DocumentNamespace(Document& document);

}  // namespace zav::embedded
