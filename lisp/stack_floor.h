// The lowest stack address that the evaluator's calls on this thread may reach, so that deep
// recursion ends with an AutoLISP error instead of overflowing the stack it really has.
#pragma once

namespace zav::lisp {

// The end of this thread's stack plus a reserve for the frames between two depth checks
// (built-in functions, the C library, a sanitizer's own); null when it cannot be learnt, and
// then only the depth limit applies. Measured once per thread.
const char* StackFloor();

}  // namespace zav::lisp
