// The built-in functions and special forms, installed into a fresh namespace by topic.
#pragma once

namespace zav::lisp {

class Interpreter;

void InstallSpecialForms(Interpreter& interpreter);
void InstallArithmetic(Interpreter& interpreter);
void InstallStrings(Interpreter& interpreter);
void InstallLists(Interpreter& interpreter);
void InstallEvaluation(Interpreter& interpreter);
void InstallCurves(Interpreter& interpreter);

}  // namespace zav::lisp
