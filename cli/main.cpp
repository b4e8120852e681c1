#include <unistd.h>

#include <iostream>

#include "cli/parzello.h"

int main(int argc, char** argv) {
  zav::cli::Console console{std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1};
  return zav::cli::Main(argc, argv, console);
}
