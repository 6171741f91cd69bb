#include "cli/Command.h"

#include "cli/Commands.h"

namespace quadrel::cli {

std::span<const Command> Commands() {
  static const Command table[] = {
      // {"name", "ARGS", &RunXxxCommand},  -- one line per subcommand
      {"help", "", &RunHelpCommand},
      {"formats", "", &RunFormatsCommand},
      {"probe", "FILE...", &RunProbeCommand},
      {"engine", "[INPUT OPTIONS] -i INPUT [OUTPUT OPTIONS] OUTPUT [--threads N] [--quiet] [--log LEVEL]", &RunEngineCommand},
  };
  return table;
}

}  // namespace quadrel::cli
