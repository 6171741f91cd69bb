#pragma once
// How the display names of the option lists become the values the option
// builder understands. Each returns nothing for a name it does not know, in
// which case nothing is written.
#include <optional>
#include <string>

namespace quadrel {

// Display name (compared in lower case) -> "paraVideoEncoder" value.
std::optional<std::string> VideoEncoderValue(const std::string& displayName);
// Display name (compared in lower case) -> "paraAudioEncoder" value.
std::optional<std::string> AudioEncoderValue(const std::string& displayName);
// "as source" -> "as source", "mono 1 channel" -> "1", "stereo 2 channels" -> "2".
std::optional<std::string> ChannelValue(const std::string& item);
// "150%" -> "384": the percentage on a 256 = unchanged scale, for the twelve
// offered percentages. Throws std::invalid_argument when the text without its
// last character is not an integer.
std::optional<std::string> VolumeValue(const std::string& item);

}  // namespace quadrel
