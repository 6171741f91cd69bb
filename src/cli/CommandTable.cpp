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
      {"convert", "[--format CODE] [--out DIR] [--trim START[,LENGTH]] [--crop T,B,L,R] [--zoom full|lbox|pan] [--jobs N] [--open-folder] [--quiet] FILE...", &RunConvertCommand},
      {"play", "FILE [--headless] [--volume 0..128] [--mute] [--seek SECONDS] [--pause-at SECONDS] [--snapshot OUT.bmp]", &RunPlayCommand},
  };
  return table;
}

}  // namespace quadrel::cli
