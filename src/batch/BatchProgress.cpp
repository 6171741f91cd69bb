/*
 * Forms the progress window's texts and geometry: the task counter, a file caption shortened by
 * counting UTF-8 characters, the preview's fitted rectangle and a percentage that cannot overflow.
 */
#include "batch/BatchProgress.h"

#include <algorithm>
#include <cmath>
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
    // The byte offset where the 45th character starts, so the cut never splits a multi-byte
    // character.
    if (characters == 44) cut = i;
    ++characters;
  }
  // Captions of up to 50 characters come back whole. A 60-character caption becomes its first 44
  // characters, "..", and its extension.
  if (characters < 51) return caption;
  return caption.substr(0, cut) + ".." + std::filesystem::path(caption).extension().string();
}

PreviewPlace FitPreview(int pw, int ph, int bw, int bh) {
  // Any non-positive size gives the whole box, with negative box sides clamped to 0.
  if (pw <= 0 || ph <= 0 || bw <= 0 || bh <= 0) return {0, 0, std::max(bw, 0), std::max(bh, 0)};
  const double a = static_cast<double>(pw) / bw;
  const double b = static_cast<double>(ph) / bh;
  // A 1920x1080 picture in a 320x240 box gives a = 6 and b = 4.5. 1080 / 6 = 180, so the inset is
  // (240 - 180) / 2 = 30 and the place is {0, 30, 320, 180}.
  if (a >= b) {
    const int inset = static_cast<int>(std::nearbyint((bh - ph / a) / 2));
    return {0, inset, bw, bh - 2 * inset};
  }
  const int inset = static_cast<int>(std::nearbyint((bw - pw / b) / 2));
  return {inset, 0, bw - 2 * inset, bh};
}

int ProgressPercent(int64_t current, int64_t total) {
  if (total <= 0) return -1;
  if (current <= 0) return 0;
  if (current >= total) return 100;
  // 128-bit so that current * 100 cannot overflow.
  return static_cast<int>(static_cast<__int128>(current) * 100 / total);
}

}  // namespace quadrel
