#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <iostream>

#include "cli/parzello.h"
#include "cli/picture_code.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Memory freed at the top of the heap goes back to the system at once. By default glibc keeps up
  // to twice its largest freed block (tens of megabytes after reading a large map), which then
  // counts in the peak of a run.
  ::mallopt(M_TRIM_THRESHOLD, 0);
#endif
  zav::cli::Console console{std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1};
  return zav::cli::Main(argc, argv, console, zav::cli::PictureModuleBesideProgram);
}
