#include "probe/ContainerTags.h"

#include <charconv>
#include <cstring>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/parseutils.h>
}

namespace quadrel {
namespace {

const char* Value(const AVDictionary* metadata, const char* key) {
  const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
  return entry && entry->value ? entry->value : nullptr;
}

// The decimal number at the start of text (after blanks); 0 when there is none or it overflows.
int32_t LeadingNumber(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  int32_t number = 0;
  const auto [end, error] = std::from_chars(text, text + std::strlen(text), number);
  return error == std::errc() ? number : 0;
}

}  // namespace

int64_t ContainerTimeStamp(const AVDictionary* metadata) {
  const char* text = Value(metadata, "creation_time");
  int64_t microseconds = 0;
  if (!text || av_parse_time(&microseconds, text, 0) < 0) return 0;
  // Nothing after the year 9999 is a real creation time.
  constexpr int64_t kLastSecond = 253402300799;
  const int64_t seconds = microseconds / 1000000;
  return seconds > kLastSecond ? 0 : seconds;
}

int32_t ContainerYear(const AVDictionary* metadata) {
  if (const char* year = Value(metadata, "year")) return LeadingNumber(year);
  return LeadingNumber(Value(metadata, "date"));
}

int32_t ContainerTrack(const AVDictionary* metadata) { return LeadingNumber(Value(metadata, "track")); }

}  // namespace quadrel
