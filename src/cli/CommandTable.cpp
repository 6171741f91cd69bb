/*
 * Holds the subcommand table in one function-local static array, built on the first call to
 * Commands. Because the array lives for the whole run, the span returned over it stays valid after
 * the call. Each entry pairs a name and its one-line usage with the entry function declared in
 * Commands.h, the help text with exit statuses, and whether the command prints its own --help. The
 * array's order is the order the usage text lists the commands in.
 */
#include "cli/Command.h"

#include "cli/Commands.h"

namespace quadrel::cli {

std::span<const Command> Commands() {
  // The about strings hold embedded newlines, so a command's help spans several lines; the two
  // entries with ownHelp true, convert and play, leave about empty because their help text comes
  // from the command itself.
  static const Command table[] = {
      // {"name", "ARGS", &RunXxxCommand, "about", ownHelp},  -- one line per subcommand
      {"help", "", &RunHelpCommand, "Lists the commands. Exit status: 0.", false},
      {"formats", "", &RunFormatsCommand,
       "Lists the output format catalogue: code, category and name, one format a line.\n"
       "Exit status: 0, or 2 when given arguments.",
       false},
      {"probe", "FILE...", &RunProbeCommand,
       "Describes each file's container and streams.\n"
       "Exit status: 0 every file was described, 1 a file could not be read, 2 no file named.",
       false},
      {"settings", "FORMAT [KEY=VALUE ...]", &RunSettingsCommand,
       "Shows the stored options of a catalogue format (see 'formats' for the codes) and, with\n"
       "KEY=VALUE pairs, changes them by the rules of the format settings dialog. Keys: VideoSize,\n"
       "VideoEncoder, VideoBitRate, FrameRate, Zoom, SampleRate, AudioEncoder, Channel,\n"
       "AudioBitRate, Volume. A value is one of the key's choices, or for VideoSize, VideoBitRate,\n"
       "SampleRate and AudioBitRate a typed number (VideoSize as WIDTHxHEIGHT).\n"
       "Example: quadrel-cli settings 203 VideoBitRate=1500 VideoSize=640x360\n"
       "Exit status: 0 shown or stored, 1 the settings file could not be written, 2 a usage error\n"
       "or a refused value (nothing is stored then).",
       false},
      {"engine", "[INPUT OPTIONS] -i INPUT [OUTPUT OPTIONS] OUTPUT [--threads N] [--quiet] [--log LEVEL]",
       &RunEngineCommand,
       "Converts one file with the engine's own options, such as -vcodec mpeg4 -b 800k -acodec mp2\n"
       "-ab 128k -s 320x240 -ss 1 -t 5 (-c:v, -c:a, -b:v and -b:a are accepted as well).\n"
       "An interrupted run (Ctrl+C, SIGTERM, SIGHUP) keeps the output, finished so it plays, when it\n"
       "holds anything, and removes it otherwise.\n"
       "Exit status: 0 converted, 1 the conversion failed, 2 usage error (an unknown option or a\n"
       "refused value), 130 interrupted.",
       false},
      {"convert", "[--format CODE] [--out DIR] [--trim START[,LENGTH]] [--crop T,B,L,R] [--zoom full|lbox|pan] [--jobs N] [--open-folder] [--quiet] [EFFECTS] FILE...", &RunConvertCommand,
       "", true},
      {"play", "FILE [--headless] [--quiet] [--volume 0..128] [--mute] [--seek SECONDS] [--pause-at SECONDS] [--snapshot OUT.bmp]", &RunPlayCommand,
       "", true},
  };
  // The array converts to a span over its seven entries.
  return table;
}

}  // namespace quadrel::cli
