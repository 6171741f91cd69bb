#pragma once
// What the probe reports about a file and its streams. The caller owns these records
// and hands them in by reference; a number that cannot be filled keeps -1.
#include <cstdint>
#include <string>

namespace quadrel {

// Container facts.
struct TFileStreamInfo {
  int64_t StartTime = -1;  // microseconds; -1 when the library has no value
  int64_t Duration = -1;   // microseconds; -1 when the library has no value
  int32_t BitRate = -1;    // bits per second; 0 when the library does not know it
  int64_t TimeStamp = -1;  // seconds since 1970-01-01 UTC ("creation_time"); 0 when absent
  int32_t Year = -1;       // 0 when absent
  int32_t Track = -1;      // 0 when absent
  std::string Title;
  std::string Author;
  std::string Copyright;
  std::string Comment;
  std::string Album;
  std::string Genre;
};

// Facts shared by the audio and video records.
struct TMediaStreamInfo {
  std::string Language;
  std::string CodecName;
  int64_t StartTime = -1;    // stream time base, as stored (may be AV_NOPTS_VALUE)
  int64_t StartTimeUS = -1;  // microseconds; -1 when there is no value
  int64_t Duration = -1;     // stream time base, as stored (may be AV_NOPTS_VALUE)
  int64_t DurationUS = -1;   // microseconds; -1 when there is no value
  int32_t BitRate = -1;      // bits per second
};

struct TAudioStreamInfo : TMediaStreamInfo {
  int32_t Channels = -1;
  int32_t SampleRate = -1;
  int32_t SampleFormat = -1;  // AVSampleFormat
};

struct TVideoStreamInfo : TMediaStreamInfo {
  int32_t Height = -1;
  int32_t Width = -1;
  float DisplayAspectRatio = -1.0f;  // sample aspect ratio × width ÷ height
  int32_t PixelFormat = -1;          // AVPixelFormat
  int32_t FrameRateNum = -1;         // the stream's base frame rate
  int32_t FrameRateDen = -1;
};

}  // namespace quadrel
