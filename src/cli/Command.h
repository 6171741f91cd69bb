#pragma once
// A quadrel-cli subcommand: a function from its arguments (without the program
// and subcommand names) and the standard streams to an exit status.
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace quadrel::cli {

using CommandArgs = std::vector<std::string>;
using CommandFn = int (*)(const CommandArgs& args, std::ostream& out, std::ostream& err);

struct Command {
  const char* name;
  const char* usage;    // one line: arguments after the subcommand name
  CommandFn run;
  const char* about;    // what it does, with its exit statuses (its --help)
  bool ownHelp;         // the command prints its own --help
};

// Every subcommand, in the order the usage text lists them (CommandTable.cpp).
std::span<const Command> Commands();

// "usage: ..." and the command's about text.
void PrintCommandHelp(const Command& command, std::ostream& to);

// The whole program: dispatches argv[1] to its subcommand.
int RunCli(int argc, char** argv, std::ostream& out, std::ostream& err);

// Exit statuses shared by every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

}  // namespace quadrel::cli
