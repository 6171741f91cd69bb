#pragma once
// Paths of the shared media fixtures and scratch folders that clean up after themselves.
#include <filesystem>
#include <string>

namespace quadrel::test {

// The fixture folder ($QUADREL_MEDIA_DIR, else the one tests/media/make.sh fills in the build folder).
std::filesystem::path MediaDir();
// A fixture file by name; a missing one ends the test as failed (by an exception).
std::string MediaFile(const std::string& name);
// Where the programs were built ($QUADREL_TEST_BIN_DIR).
std::filesystem::path BinDir();

class ScratchDir;

// Made with the ffmpeg tool in the folder: 3 s of a test picture at 25 per second from
// 0 s, and a 440 Hz tone (48 kHz PCM) whose stream starts at 0.5 s. Empty on failure.
std::string LateSoundClip(const ScratchDir& folder);

// A fresh folder under the system temporary folder, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace quadrel::test
