/*
 * Shortens a path, formats a duration and extracts the audio codec word for the file information
 * window; the UTF-8 helpers count characters by their lead bytes, so a cut never splits one.
 */
#include "ui/FileInfoText.h"

#include <cstdio>
#include <filesystem>

namespace quadrel {
namespace {

// The number of characters of a UTF-8 text.
std::size_t CharacterCount(const std::string& text) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx; every other byte starts a character.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // Cuts at the lead byte of character count + 1; a text with fewer characters comes back whole.
    if (n == count) return text.substr(0, i);
    ++n;
  }
  return text;
}

}  // namespace

std::string FileInfoName(const std::string& path) {
  if (CharacterCount(path) < 46) return path;
  // A 50-character path ending in .mp4 shows its first 40 characters, "..", ".mp4" and two blanks.
  return FirstCharacters(path, 40) + ".." + std::filesystem::path(path).extension().string() + "  ";
}

std::string FileInfoDuration(int64_t microseconds) {
  const int64_t us = microseconds > 0 ? microseconds : 0;
  char text[48];
  std::snprintf(text, sizeof text, "%lld.%.3lld", static_cast<long long>(us / 1000000),
                static_cast<long long>(us % 1000000 / 1000));
  return std::string(text) + " Second";
}

std::string FileInfoAudioWord(const std::string& description) {
  const auto at = description.find("Audio:");
  if (at == std::string::npos) return {};
  // 7 skips "Audio:" and the blank after it; with no later comma the word runs to the end of the
  // text.
  const std::size_t start = at + 7;
  if (start > description.size()) return {};
  std::string word = description.substr(start, description.find(',', start) - start);
  if (const auto bracket = word.find(" ("); bracket != std::string::npos) word.erase(bracket);
  while (!word.empty() && (word.back() == ' ' || word.back() == '\r' || word.back() == '\n')) word.pop_back();
  return word;
}

}  // namespace quadrel
