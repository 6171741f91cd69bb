/*
 * Moves "author" and "year" metadata entries to the generic "artist" and "date" keys, unless the
 * generic key is already present.
 */
#include "engine/MetadataKeys.h"

#include <string>

extern "C" {
#include <libavutil/dict.h>
}

namespace quadrel {

void ToGenericMetadataKeys(AVDictionary*& metadata) {
  static constexpr const char* kRenames[][2] = {{"author", "artist"}, {"year", "date"}};
  for (const auto& [ours, generic] : kRenames) {
    const AVDictionaryEntry* entry = av_dict_get(metadata, ours, nullptr, AV_DICT_MATCH_CASE);
    if (!entry || av_dict_get(metadata, generic, nullptr, AV_DICT_MATCH_CASE)) continue;
    // Copied first, because removing the old key frees the entry's value.
    const std::string value = entry->value;
    av_dict_set(&metadata, ours, nullptr, AV_DICT_MATCH_CASE);
    av_dict_set(&metadata, generic, value.c_str(), 0);
  }
}

}  // namespace quadrel
