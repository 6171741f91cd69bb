#include "batch/BatchProgress.h"

#include <filesystem>

namespace quadrel {

std::string ProgressCounterText(int taskIndex, int taskCount) {
  return "[" + std::to_string(taskIndex + 1) + "/" + std::to_string(taskCount) + "]";
}

namespace {

// Characters, not bytes: a UTF-8 continuation byte does not start one.
bool StartsCharacter(unsigned char byte) { return (byte & 0xC0) != 0x80; }

}  // namespace

std::string ShortFileText(const std::string& caption) {
  std::size_t characters = 0;
  std::size_t cut = caption.size();  // byte offset of the 45th character
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (!StartsCharacter(static_cast<unsigned char>(caption[i]))) continue;
    if (characters == 44) cut = i;
    ++characters;
  }
  if (characters < 51) return caption;
  return caption.substr(0, cut) + ".." + std::filesystem::path(caption).extension().string();
}

int ProgressPercent(int64_t current, int64_t total) {
  if (total <= 0) return -1;
  if (current <= 0) return 0;
  if (current >= total) return 100;
  // 128-bit so that current * 100 cannot overflow.
  return static_cast<int>(static_cast<__int128>(current) * 100 / total);
}

}  // namespace quadrel
