#pragma once
// The fuzz input as a file of its own (one per process, since libFuzzer may run
// several workers at once), removed when the process ends.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace quadrel::fuzz {

inline std::string& InputPath() {
  static std::string path;
  return path;
}

// Chooses the file's name (with that ending, so formats guessed from it are tried).
inline void ChooseInputPath(const std::string& stem, const std::string& ending) {
  const std::filesystem::path folder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
  InputPath() = (folder / (stem + "-" + std::to_string(getpid()) + ending)).string();
  std::atexit([] { std::remove(InputPath().c_str()); });
}

inline void WriteInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (!file) std::abort();
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

}  // namespace quadrel::fuzz
