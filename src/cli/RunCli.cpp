/*
 * Dispatches the command line. argv[1] picks a command from Commands() by exact name, after the
 * global --version and --help forms are checked, and the command gets the rest of argv. A missing
 * or unknown command prints usage on err and returns kExitUsage.
 */
#include <algorithm>
#include <ostream>
#include <string_view>

#include "cli/Command.h"
#include "cli/Commands.h"
#include "quadrel/Version.h"

namespace quadrel::cli {
namespace {

void PrintUsage(std::ostream& to) {
  to << "usage: quadrel-cli [--version] [--help] COMMAND [ARGS]\n\ncommands:\n";
  for (const Command& c : Commands()) {
    to << "  " << c.name;
    // usage may be empty but must not be null; only a non-empty one is printed.
    if (*c.usage) to << ' ' << c.usage;
    to << '\n';
  }
  to << "\n'quadrel-cli COMMAND --help' tells more of each command and its exit statuses.\n";
}

// --help (or -h first) asks for the command's help; convert and play answer it themselves.
bool AsksForHelp(const Command& c, const CommandArgs& args) {
  // Commands with their own help, and empty argument lists, are never intercepted.
  if (c.ownHelp || args.empty()) return false;
  if (args.front() == "--help" || args.front() == "-h") return true;
  // A file may begin with a dash; "--help" anywhere else still asks, except for the engine's own options.
  return std::string_view(c.name) != "engine" && std::find(args.begin(), args.end(), "--help") != args.end();
}

}  // namespace

void PrintCommandHelp(const Command& c, std::ostream& to) {
  to << "usage: quadrel-cli " << c.name;
  if (*c.usage) to << ' ' << c.usage;
  to << "\n\n" << c.about << '\n';
}

int RunHelpCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    PrintUsage(out);
    return kExitOk;
  }
  for (const Command& c : Commands()) {
    if (args.front() != c.name) continue;
    // A command with its own help is run as if it had been given --help alone.
    if (c.ownHelp) return c.run({"--help"}, out, err);
    PrintCommandHelp(c, out);
    return kExitOk;
  }
  err << "quadrel-cli help: unknown command '" << args.front() << "'\n";
  PrintUsage(err);
  return kExitUsage;
}

int RunCli(int argc, char** argv, std::ostream& out, std::ostream& err) {
  // Having no command at all is a usage error, reported on err.
  if (argc < 2) {
    PrintUsage(err);
    return kExitUsage;
  }
  const std::string_view name = argv[1];
  if (name == "--version" || name == "-V") {
    out << QUADREL_VERSION << '\n';
    return kExitOk;
  }
  if (name == "--help" || name == "-h") {
    PrintUsage(out);
    return kExitOk;
  }
  for (const Command& c : Commands()) {
    if (name != c.name) continue;
    // Leaves out the program name and the command name.
    const CommandArgs args(argv + 2, argv + argc);
    if (AsksForHelp(c, args)) {
      PrintCommandHelp(c, out);
      return kExitOk;
    }
    return c.run(args, out, err);
  }
  err << "quadrel-cli: unknown command '" << name << "'\n";
  PrintUsage(err);
  return kExitUsage;
}

}  // namespace quadrel::cli
