#pragma once
// The texts of the file information window.
#include <cstdint>
#include <string>

namespace quadrel {

// The path when it is shorter than 46 characters; otherwise its first 40
// characters, "..", its extension (with the dot) and two blanks.
std::string FileInfoName(const std::string& path);
// "125.040 Second": whole seconds and three digits of milliseconds, both cut; a
// missing duration (negative) reads "0.000 Second".
std::string FileInfoDuration(int64_t microseconds);
// The audio codec word of the probe's description: the text after the first
// "Audio: " up to the next ",", without the codec tag and profile in brackets
// that follow the name ("aac (LC) (mp4a / 0x6134706D)" shows "aac").
std::string FileInfoAudioWord(const std::string& description);

}  // namespace quadrel
