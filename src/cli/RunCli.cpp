#include <ostream>
#include <string_view>

#include "cli/Command.h"
#include "cli/Commands.h"
#include "quadrel/Version.h"

namespace quadrel::cli {
namespace {

void PrintUsage(std::ostream& to) {
  to << "usage: quadrel-cli [--version] COMMAND [ARGS]\n\ncommands:\n";
  for (const Command& c : Commands()) {
    to << "  " << c.name;
    if (*c.usage) to << ' ' << c.usage;
    to << '\n';
  }
}

}  // namespace

int RunHelpCommand(const CommandArgs&, std::ostream& out, std::ostream&) {
  PrintUsage(out);
  return kExitOk;
}

int RunCli(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (argc < 2) {
    PrintUsage(err);
    return kExitUsage;
  }
  const std::string_view name = argv[1];
  if (name == "--version" || name == "-V") {
    out << QUADREL_VERSION << '\n';
    return kExitOk;
  }
  for (const Command& c : Commands()) {
    if (name == c.name) return c.run(CommandArgs(argv + 2, argv + argc), out, err);
  }
  err << "quadrel-cli: unknown command '" << name << "'\n";
  PrintUsage(err);
  return kExitUsage;
}

}  // namespace quadrel::cli
