/*
 * Finds the test fixtures and the built programs, and makes scratch folders. Both folders come
 * from an environment variable when it is set and not empty, otherwise from the compiled-in
 * default or the current folder. A ScratchDir tries random names under the temporary folder until
 * one is new, and its destructor deletes the whole tree. LateSoundClip writes into such a folder
 * by running ffmpeg through the system shell.
 */
#include "common/TestMedia.h"

#include <cstdlib>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

namespace quadrel::test {

std::filesystem::path MediaDir() {
  // An empty variable counts as unset.
  if (const char* env = std::getenv("QUADREL_MEDIA_DIR"); env && *env) return env;
  return QUADREL_MEDIA_DIR_DEFAULT;
}

std::string MediaFile(const std::string& name) {
  const auto path = MediaDir() / name;
  // A test cannot go on without its fixture: the exception ends it as failed.
  if (!std::filesystem::exists(path)) throw std::runtime_error("missing fixture " + path.string());
  return path.string();
}

std::filesystem::path BinDir() {
  if (const char* env = std::getenv("QUADREL_TEST_BIN_DIR"); env && *env) return env;
  return std::filesystem::current_path();
}

ScratchDir::ScratchDir() {
  std::random_device random;
  for (;;) {
    path_ = std::filesystem::temp_directory_path() / ("quadrel-test-" + std::to_string(random()));
    // create_directory gives false when the name already exists, so an existing folder is never
    // taken over; the loop draws another number.
    if (std::filesystem::create_directory(path_)) break;
  }
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload stops a failed removal from throwing out of a destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string LateSoundClip(const ScratchDir& folder) {
  const std::string file = folder.File("late_sound.mkv");
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc=size=160x120:rate=25:duration=3 "
      "-itsoffset 0.5 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2.5 -c:v mpeg4 -c:a pcm_s16le '" +
      file + "'";
  // Any nonzero status from the shell gives the empty string.
  return std::system(command.c_str()) == 0 ? file : std::string();
}

}  // namespace quadrel::test
