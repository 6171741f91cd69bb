#include "cli/Command.h"

#include "cli/Commands.h"

namespace quadrel::cli {

std::span<const Command> Commands() {
  static const Command table[] = {
      // {"name", "ARGS", &RunXxxCommand},  -- one line per subcommand
      {"help", "", &RunHelpCommand},
      {"formats", "", &RunFormatsCommand},
      {"probe", "FILE...", &RunProbeCommand},
  };
  return table;
}

}  // namespace quadrel::cli
