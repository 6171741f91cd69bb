/*
 * Builds a test clip by running the ffmpeg command line, returning its path in the scratch folder,
 * or an empty string when the command exits non-zero.
 */
#include "ui/WindowTest.h"

#include <cstdlib>

namespace quadrel::test {

std::string MakeClip(const ScratchDir& folder, const std::string& name, int seconds, const std::string& size) {
  const std::string file = folder.File(name);
  const std::string length = std::to_string(seconds);
  // Both inputs get the same duration, so video and audio are equally long; -y overwrites an
  // existing file and -nostdin keeps ffmpeg from reading the terminal.
  const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=" + size +
                              ":rate=25:duration=" + length + " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" +
                              length + " -ac 2 -c:v mpeg4 -q:v 5 -c:a libmp3lame '" + file + "'";
  return std::system(command.c_str()) == 0 ? file : std::string();
}

}  // namespace quadrel::test
