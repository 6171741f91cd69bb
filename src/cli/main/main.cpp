/*
 * Runs the command line on the process's standard streams.
 */
#include <iostream>

#include "cli/Command.h"

int main(int argc, char** argv) {
  return quadrel::cli::RunCli(argc, argv, std::cout, std::cerr);
}
