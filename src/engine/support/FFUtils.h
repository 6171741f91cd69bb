#pragma once
// Small text helpers shared by the engine, the probe and the player: times, sizes, library
// error codes, media types, codec descriptions, metadata values, date conversions.
#include <cstdint>
#include <string>

extern "C" {
struct AVCodecContext;
struct AVCodecParameters;
struct AVDictionary;
}

namespace quadrel {

// The text without spaces, tabs and line ends at both ends.
std::string TrimText(const std::string& text);
// "hh:mm:ss.mmm" of a time in microseconds; the not-set time gives "N/A".
std::string TimeText(int64_t microseconds);
// "%.2f GB" / "%.2f MB" / "%.2f KB" above 2^30 / 2^20 / 1024 bytes, else "%d Byte".
std::string SizeText(int64_t bytes);
// The words for a library error code ("No such file or directory", ...);
// unknown codes give "Error number %d occurred".
std::string ErrorCodeText(int errorCode);
// prefix + ": " + ErrorCodeText(errorCode).
std::string ErrorText(const std::string& prefix, int errorCode);
// "Video", "Audio", "Data", "Subtitle", "Attachment", else "Unknown".
std::string MediaTypeName(int mediaType);
// The codec's short name, with "(long name)" appended when it has one; for an unknown
// codec "mpeg2ts", the codec name text, the four-character tag or the tag in hex.
std::string CodecDescription(int codecId, uint32_t codecTag, bool encoder, const char* codecNameText = nullptr);
std::string CodecDescription(const AVCodecContext* context, bool encoder);
std::string CodecDescription(const AVCodecParameters* parameters, bool encoder);
// The value of the first entry with that key, or the default.
std::string MetadataValue(const AVDictionary* metadata, const std::string& key, const std::string& defaultValue = {});
// Unix seconds to a local date-time in days since 1899-12-30, and back (rounded to
// whole seconds). Local time is UTC plus the time zone's base offset, without
// daylight saving time, summer and winter alike.
double UnixToDateTime(int64_t unixSeconds);
int64_t DateTimeToUnix(double dateTime);

}  // namespace quadrel
