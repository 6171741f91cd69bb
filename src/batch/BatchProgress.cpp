#include "batch/BatchProgress.h"

#include <algorithm>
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
  // current * 100 may overflow for absurd figures; the division first keeps it safe.
  const int64_t percent = current >= total ? 100 : (current > INT64_MAX / 100 ? current / (total / 100) : current * 100 / total);
  return static_cast<int>(std::clamp<int64_t>(percent, 0, 100));
}

}  // namespace quadrel
