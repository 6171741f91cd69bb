/*
 * Turns the display names of the format option lists into the values stored for the option
 * builder. Each public function matches its input against fixed pairs of display and stored text
 * through Lookup, which compares exactly, case-sensitively, and stops at the first match. The
 * encoder functions lower-case the name first, while the channel and volume functions compare the
 * item as given. VolumeValue reports a text that is not a number by throwing, where the others
 * return nothing.
 */
#include "catalogue/OptionVocabulary.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "app/IniFile.h"

namespace quadrel {
namespace {

// Works on its own copy, so the caller's string is untouched; each char reaches std::tolower as
// unsigned char, since a negative char value would be undefined behaviour there.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

using Pair = std::pair<const char*, const char*>;

// Linear scan that returns the stored half of the first pair whose display half equals name
// exactly, or nothing when no pair matches.
std::optional<std::string> Lookup(const std::string& name, std::initializer_list<Pair> table) {
  for (const auto& [display, stored] : table) {
    if (name == display) return std::string(stored);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> VideoEncoderValue(const std::string& displayName) {
  const std::string name = Lower(displayName);
  // The three names whose stored value differs from the display name are tried first: "XviD"
  // lowers to "xvid" and becomes "libxvid".
  if (auto mapped = Lookup(name, {{"mpeg-4", "mpeg4"}, {"xvid", "libxvid"}, {"h264", "libx264"}})) return mapped;
  // Encoders whose stored value is their lower-cased display name, so "MJPEG" returns "mjpeg".
  static const char* const kSame[] = {"3gp",       "3g2",       "mov",        "wmv1",       "wmv2",   "wmv3",
                                      "flv",       "swf",       "msmpeg4",    "msmpeg4v1",  "msmpeg4v2",
                                      "mpeg1video", "mpeg2video", "h263",     "h263p",      "rawvideo",
                                      "rv10",      "rv20",      "dvvideo",    "huffyuv",    "ljpeg",  "mjpeg",
                                      "svq1",      "zlib"};
  for (const char* same : kSame) {
    if (name == same) return name;
  }
  return std::nullopt;
}

// The name is lower-cased first, so "MP3" and "mp3" both give "libmp3lame"; the pcm-Nbit entries
// store big-endian sample formats, while pcm_s16 and pcm_u16 store little-endian ones.
std::optional<std::string> AudioEncoderValue(const std::string& displayName) {
  // "aac" names FFmpeg's own AAC encoder and "ogg" the libvorbis encoder: the
  // older external AAC encoder no longer exists, and the built-in Vorbis encoder
  // is experimental and refuses to open without a strictness override.
  return Lookup(Lower(displayName), {
                                        {"mp3", "libmp3lame"},
                                        {"ogg", "libvorbis"},
                                        {"mp2", "mp2"},
                                        {"aac", "aac"},
                                        {"ac-3", "ac3"},
                                        {"flac", "flac"},
                                        {"alac", "alac"},
                                        {"libamr_nb", "libopencore_amrnb"},
                                        {"adpcm_swf", "adpcm_swf"},
                                        {"adpcm_yamaha", "adpcm_yamaha"},
                                        {"pcm-8bit", "pcm_s8"},
                                        {"pcm-16bit", "pcm_s16be"},
                                        {"pcm-24bit", "pcm_s24be"},
                                        {"pcm-32bit", "pcm_s32be"},
                                        {"pcm-32bit float", "pcm_f32be"},
                                        {"pcm-64bit float", "pcm_f64be"},
                                        {"ccitt a-law(8-bit)", "pcm_alaw"},
                                        {"ccitt mu-law(8-bit)", "pcm_mulaw"},
                                        {"ima adpcm(4-bit)", "adpcm_ima_qt"},
                                        {"gsm", "libgsm"},
                                        {"pcm_s16", "pcm_s16le"},
                                        {"pcm_u16", "pcm_u16le"},
                                        {"pcm_alaw", "pcm_alaw"},
                                        {"pcm_mulaw ", "pcm_mulaw"},
                                        {"adpcm_ms", "adpcm_ms"},
                                        {"adpcm_ima_wav", "adpcm_ima_wav"},
                                        {"wma1", "wmav1"},
                                        {"wma2", "wmav2"},
                                    });
}

// Compared exactly, without lower-casing, so "Mono 1 channel" is not recognised and gives nothing.
std::optional<std::string> ChannelValue(const std::string& item) {
  return Lookup(item, {{"as source", "as source"}, {"mono 1 channel", "1"}, {"stereo 2 channels", "2"}});
}

std::optional<std::string> VolumeValue(const std::string& item) {
  // Drops the last character without checking it, for the trailing "%": "150%" becomes "150"; an
  // empty item stays empty and goes to the integer check as it is.
  const std::string number = item.empty() ? item : item.substr(0, item.size() - 1);
  int percent = 0;
  // Uses the settings file's integer rule; a text that is not an integer throws, while an integer
  // missing from the offered list returns nothing.
  if (!TIniFile::ParseInteger(number, percent)) {
    throw std::invalid_argument("'" + number + "' is not a valid integer value");
  }
  for (int offered : {25, 50, 75, 100, 125, 150, 175, 200, 250, 300, 350, 400}) {
    // Integer arithmetic on the 256 = unchanged scale; every offered value is a multiple of 25, so
    // the result is exact: 150 gives 38400 / 100 = 384, and 25 gives 64.
    if (percent == offered) return std::to_string(percent * 256 / 100);
  }
  return std::nullopt;
}

}  // namespace quadrel
