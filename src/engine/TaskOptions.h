#pragma once
// The records through which the application describes one input and one output of
// a task. File names are UTF-8. A numeric output field whose default is -1 is only
// applied when greater than 0 unless its comment says otherwise; empty texts are
// not applied.
#include <cstdint>
#include <limits>
#include <string>

namespace quadrel {

// "Not set" for every 64-bit time of the engine (the libraries' AV_NOPTS_VALUE).
inline constexpr int64_t kTimeNotSet = std::numeric_limits<int64_t>::min();

// Output metadata.
struct TStreamInfo {
  // Days since 1899-12-30, local time. 0 = now, > 0 = that moment, < 0 = none.
  double TimeStamp = -1.0;
  int32_t Year = -1;   // "year" when > 0
  int32_t Track = -1;  // "track" when > 0
  std::string Title;       // "title"
  std::string Author;      // "author"
  std::string RightsText;  // "copyright"
  std::string Comment;     // "comment"
  std::string Album;       // "album"
  std::string Genre;       // "genre"
};

struct TInputOptions {
  std::string FileName;            // AddTask fills it with its file argument when empty
  std::string FileFormat;          // forced demuxer, as "f"
  int64_t StartTime = kTimeNotSet;  // "ss", microseconds
  int32_t ProgramID = -1;          // "programid", applied when >= 0
  std::string ExtOptions;          // option lines
  int32_t Reserved1 = 0;
  int32_t Reserved2 = 0;
};

struct TOutputOptions {
  std::string FileName;  // SetOutputFile fills it with its file argument when empty
  std::string Reserved;  // not read
  std::string FileFormat;        // "f"
  int32_t PacketSize = -1;       // "packetsize"
  int32_t MuxRate = -1;          // "muxrate"
  float MuxDelay = -1.0f;        // "muxdelay", seconds
  float MuxPreload = -1.0f;      // "muxpreload", seconds
  std::string AudioCodec;        // "acodec" ("copy" = stream copy)
  std::string AudioPreset;       // "apre"
  bool DisableAudio = false;     // "an" when true
  int32_t Volume = -1;           // "vol" when >= 0; 256 = unchanged
  int32_t AudioChannels = -1;    // "ac"
  int32_t AudioSampleRate = -1;  // "ar"
  int32_t AudioBitrate = -1;     // "ab", bits per second
  int32_t AudioBitrateTolerance = -1;  // "abt"
  std::string AudioLanguage;     // "alang" (always assigned)
  int32_t AudioSync = 0;         // "async" (always assigned)
  std::string AudioTag;          // "atag"
  std::string VideoCodec;        // "vcodec" ("copy" = stream copy)
  std::string VideoPreset;       // "vpre"
  bool DisableVideo = false;     // "vn" when true
  std::string FrameRate;         // "r"
  std::string FrameSize;         // "s"
  std::string AspectRatio;       // "aspect"
  int32_t CropTop = -1;          // "croptop"
  int32_t CropBottom = -1;       // "cropbottom"
  int32_t CropLeft = -1;         // "cropleft"
  int32_t CropRight = -1;        // "cropright"
  int32_t GOPSize = -1;          // "g"
  int32_t VideoBitrate = -1;     // "vb", bits per second
  int32_t VideoMaxRate = -1;     // "maxrate"
  int32_t VideoMinRate = -1;     // "minrate"
  int32_t VideoBitrateTolerance = -1;  // "bt"
  int32_t VideoBufSize = -1;     // "bufsize"
  int32_t VideoSync = -1;        // "vsync" (always assigned; -1 = automatic)
  std::string VideoTag;          // "vtag"
  std::string VideoFilters;      // "vf"
  std::string VideoLanguage;     // "vlang" (always assigned)
  std::string SubtitleCodec;     // "scodec"
  std::string SubtitlePreset;    // "spre"
  bool DisableSubtitle = false;  // "sn" when true
  std::string SubtitleLanguage;  // "slang" (always assigned)
  bool InputSync = false;        // "isync" (always assigned)
  bool CopyTimestamps = false;   // "copyts" when true
  int64_t StartTime = kTimeNotSet;      // "ss", microseconds
  int64_t RecordingTime = kTimeNotSet;  // "t", microseconds; also the progress total
  TStreamInfo Metadata;
  int32_t TargetType = 0;   // 0 none, 1 "vcd", 2 "svcd", 3 "dvd"
  int32_t TargetNorm = 0;   // 0 "auto", 1 "pal", 2 "ntsc"
  int32_t DefaultNorm = 1;  // 1 "pal", else "ntsc"; when "auto" cannot be guessed
  bool CustomHook = false;  // decoded frames of this output go through OnCustomHook
  bool Join = false;        // no effect: a task has exactly one input
  std::string ExtOptions;   // option lines
  int32_t Reserved1 = 0;
  int32_t Reserved2 = 0;
};

}  // namespace quadrel
