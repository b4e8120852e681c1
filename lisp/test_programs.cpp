/*
 * Builds AutoLISP source by joining strings, with the handle and both numbers written in as
 * literals.
 */
#include "lisp/test_programs.h"

#include "common/text.h"

namespace zav::lisp {

// The program takes a point only while a further step still fits: spacing 2 and length 5 give
// points at 0 and 2, not at 4. `distance` must be above 0, or the loop does not advance.
std::string SegmentationDefinition(const std::string& handle, double distance, double length) {
  return std::string("          (defun SigFunc1 (/)") + "   (setq AcadEnt (handent \"" + handle + "\"))" +
         "   (setq Dist " + NumberText(distance) + ")" + "   (setq Laenge " + NumberText(length) + ")" +
         "   (setq RetVal \"\")" + "   (setq RunningDist 0.0)" +
         "   (while (<= (+ RunningDist Dist) Laenge)" + "      (progn" +
         "         (setq Pnt (vlax-curve-getPointAtDist AcadEnt RunningDist))" +
         "         (setq RetVal (strcat RetVal \";\" (rtos (car Pnt) 2 16) \";\" (rtos (cadr Pnt) 2 16)))" +
         "         (setq RunningDist (+ RunningDist Dist))" + "      )" + "   )" + "   (setq a RetVal)" + ")";
}

}  // namespace zav::lisp
