/*
 * Turns library values into display text and converts between Unix seconds and day-based local
 * date-times. The text helpers build their strings through Format. The context and parameters
 * overloads of CodecDescription reduce to the id-and-tag version, which asks the libraries for a
 * registered codec before it falls back to the tag. Both date conversions rely on
 * LocalOffsetSeconds, which removes daylight saving time from the zone's offset, so that one base
 * offset serves in both directions.
 */
#include "engine/support/FFUtils.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

namespace quadrel {

namespace {

// snprintf cuts the output to 127 characters and always adds the terminator, so the returned
// string is complete up to that length.
std::string Format(const char* format, auto... values) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// The time zone's base offset from UTC in the year of that moment, in seconds:
// daylight saving time is not added.
long LocalOffsetSeconds(std::time_t moment) {
  std::tm local{};
  // A moment that localtime_r cannot convert gets offset 0, which is plain UTC.
  if (!localtime_r(&moment, &local)) return 0;
  // A tm_isdst of zero or negative (unknown) takes the reported offset as the base offset;
  // tm_gmtoff includes daylight saving time whenever it is in force.
  if (local.tm_isdst <= 0) return local.tm_gmtoff;
  // Daylight saving time is in force: the offset of a moment of the same year
  // without it (January in the north, July in the south).
  constexpr std::time_t kHalfYear = 182 * 86400;
  // The probes look half a year before and half a year after the moment; the first one without
  // daylight saving time supplies the base offset.
  for (const std::time_t other : {moment - kHalfYear, moment + kHalfYear}) {
    std::tm probe{};
    if (localtime_r(&other, &probe) && probe.tm_isdst == 0) return probe.tm_gmtoff;
  }
  // When both probes are also in daylight saving time, one hour is taken off the current offset.
  return local.tm_gmtoff - 3600;
}

}  // namespace

// An empty text or one of blanks only gives an empty string; the length covers the first through
// the last non-blank character, inclusive.
std::string TrimText(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string TimeText(int64_t microseconds) {
  // INT64_MIN is the libraries' not-set timestamp (AV_NOPTS_VALUE).
  if (microseconds == std::numeric_limits<int64_t>::min()) return "N/A";
  const bool negative = microseconds < 0;
  // Negating in unsigned arithmetic gives the magnitude of any negative input without signed
  // overflow.
  const uint64_t us = negative ? 0 - static_cast<uint64_t>(microseconds) : static_cast<uint64_t>(microseconds);
  const uint64_t totalMs = us / 1000;
  const uint64_t ms = totalMs % 1000;
  const uint64_t totalSeconds = totalMs / 1000;
  // Example: 3723004567 gives totalMs 3723004, ms 4 and totalSeconds 3723, so "01:02:03.004";
  // -1500000 gives "-00:00:01.500". Digits below a millisecond are dropped, not rounded. Hours do
  // not wrap, so 100 hours prints three digits.
  return (negative ? "-" : "") + Format("%.2d:%.2d:%.2d.%.3d", static_cast<int>(totalSeconds / 3600),
                                        static_cast<int>(totalSeconds / 60 % 60), static_cast<int>(totalSeconds % 60),
                                        static_cast<int>(ms));
}

std::string SizeText(int64_t bytes) {
  // The thresholds are strict: exactly 1024 prints "1024 Byte", while 1536 prints "1.50 KB".
  if (bytes > 1073741824) return Format("%.2f GB", static_cast<double>(bytes) / 1073741824.0);
  if (bytes > 1048576) return Format("%.2f MB", static_cast<double>(bytes) / 1048576.0);
  if (bytes > 1024) return Format("%.2f KB", static_cast<double>(bytes) / 1024.0);
  return Format("%lld Byte", static_cast<long long>(bytes));
}

std::string ErrorCodeText(int errorCode) {
  // AVERROR(e) negates errno values, so these cases match the negative codes the libraries return,
  // and several codes share one text.
  switch (errorCode) {
    case AVERROR(ENOENT): return "No such file or directory";
    case AVERROR(EIO): return "I/O error";
    case AVERROR(ENOMEM): return "Not enough memory";
    case AVERROR(EINVAL):
    case AVERROR_INVALIDDATA: return "Invalid data found when processing input";
    case AVERROR(EPIPE):
    case AVERROR_EOF: return "End of file";
    case AVERROR(EDOM): return "Number syntax expected in filename";
    case AVERROR(EILSEQ):
    case AVERROR_DEMUXER_NOT_FOUND: return "Unknown format";
    case -10043:
    case AVERROR(ENOPROTOOPT):
    case AVERROR_PROTOCOL_NOT_FOUND: return "Unsupported network protocol";
    case AVERROR_PATCHWELCOME: return "Not yet implemented in FFmpeg";
    case AVERROR(ENAMETOOLONG): return "File name too long";
    default: return Format("Error number %d occurred", errorCode);
  }
}

std::string ErrorText(const std::string& prefix, int errorCode) { return prefix + ": " + ErrorCodeText(errorCode); }

std::string MediaTypeName(int mediaType) {
  switch (mediaType) {
    case AVMEDIA_TYPE_VIDEO: return "Video";
    case AVMEDIA_TYPE_AUDIO: return "Audio";
    case AVMEDIA_TYPE_DATA: return "Data";
    case AVMEDIA_TYPE_SUBTITLE: return "Subtitle";
    case AVMEDIA_TYPE_ATTACHMENT: return "Attachment";
    default: return "Unknown";
  }
}

std::string CodecDescription(int codecId, uint32_t codecTag, bool encoder, const char* codecNameText) {
  const auto id = static_cast<AVCodecID>(codecId);
  const AVCodec* codec = encoder ? avcodec_find_encoder(id) : avcodec_find_decoder(id);
  if (codec) {
    std::string text = codec->name;
    const std::string longName = codec->long_name ? TrimText(codec->long_name) : std::string();
    if (!longName.empty()) text += "(" + longName + ")";
    return text;
  }
  if (id == AV_CODEC_ID_MPEG2TS) return "mpeg2ts";
  if (codecNameText && *codecNameText) return codecNameText;
  // The tag is split low byte first, so 0x34363248 yields 'H','2','6','4' and the text "H264 /
  // 0x34363248". A tag with any byte outside 32..126, such as 0, prints in hex only.
  const unsigned char c[4] = {static_cast<unsigned char>(codecTag & 0xff),
                              static_cast<unsigned char>((codecTag >> 8) & 0xff),
                              static_cast<unsigned char>((codecTag >> 16) & 0xff),
                              static_cast<unsigned char>((codecTag >> 24) & 0xff)};
  bool printable = true;
  for (unsigned char ch : c) printable = printable && ch >= 32 && ch <= 126;
  if (printable) return Format("%c%c%c%c / 0x%04X", c[0], c[1], c[2], c[3], codecTag);
  return Format("0x%04x", codecTag);
}

std::string CodecDescription(const AVCodecContext* context, bool encoder) {
  if (!context) return {};
  // The attached codec's name is passed only when its id matches the context's codec_id, so a
  // different codec never names the stream.
  return CodecDescription(context->codec_id, context->codec_tag, encoder,
                          context->codec && context->codec->id == context->codec_id ? context->codec->name : nullptr);
}

std::string CodecDescription(const AVCodecParameters* parameters, bool encoder) {
  if (!parameters) return {};
  return CodecDescription(parameters->codec_id, parameters->codec_tag, encoder);
}

std::string MetadataValue(const AVDictionary* metadata, const std::string& key, const std::string& defaultValue) {
  // With flags 0 the key is matched without regard to case, and a null previous entry gives the
  // first match; an entry without a value also gives the default.
  const AVDictionaryEntry* entry = av_dict_get(metadata, key.c_str(), nullptr, 0);
  return entry && entry->value ? std::string(entry->value) : defaultValue;
}

double UnixToDateTime(int64_t unixSeconds) {
  const long offset = LocalOffsetSeconds(static_cast<std::time_t>(unixSeconds));
  // 25569 is the day number of 1970-01-01 on this scale. Example: Unix 0 with a base offset of
  // 3600 gives 25569 + 3600/86400, about 25569.0417.
  return 25569.0 + static_cast<double>(unixSeconds + offset) / 86400.0;
}

int64_t DateTimeToUnix(double dateTime) {
  const double localSeconds = (dateTime - 25569.0) * 86400.0;
  // The offset of the moment itself: first guess with the offset of the local
  // reading taken as UTC, then correct once (differs only near a clock change).
  auto guess = static_cast<int64_t>(std::llround(localSeconds));
  long offset = LocalOffsetSeconds(static_cast<std::time_t>(guess));
  offset = LocalOffsetSeconds(static_cast<std::time_t>(guess - offset));
  return guess - offset;
}

}  // namespace quadrel
