/*
 * Turns a metadata dictionary into the indented "Metadata:" lines of a file description, showing
 * known ID3v2 frame keys by readable names.
 */
#include "probe/MetadataBlock.h"

#include <array>
#include <cstring>
#include <utility>

extern "C" {
#include <libavutil/dict.h>
}

namespace quadrel {
namespace {

// ID3v2 frame names (v2.3/2.4 and the three-letter v2.2 ones) shown by their meaning.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kDisplayNames{{
    {"TALB", "album"},      {"TAL", "album"},        {"TCOM", "composer"},   {"TCON", "genre"},
    {"TCO", "genre"},       {"TCOP", "copyright"},   {"TDRL", "date"},       {"TENC", "encoder"},
    {"TEN", "encoder"},     {"TIT2", "title"},       {"TT2", "title"},       {"TLAN", "language"},
    {"TPE1", "artist"},     {"TP1", "artist"},       {"TPOS", "disc"},       {"TPUB", "publisher"},
    {"TRCK", "track"},      {"TRK", "track"},        {"TSOA", "albumsort"},  {"TSOP", "authorsort"},
    {"TSOT", "titlesort"},  {"TYER", "year"},
}};

}  // namespace

// A linear search of the fixed table; a key absent from it comes back as given.
std::string_view MetadataDisplayName(std::string_view key) {
  for (const auto& [stored, shown] : kDisplayNames) {
    if (stored == key) return shown;
  }
  return key;
}

void AppendMetadataBlock(std::vector<std::string>& lines, const AVDictionary* metadata, const std::string& indent) {
  const int count = av_dict_count(metadata);
  // Returning on an empty dictionary first means first below is never null.
  if (count == 0) return;
  const AVDictionaryEntry* first = av_dict_get(metadata, "", nullptr, AV_DICT_IGNORE_SUFFIX);
  // The stream line already shows the language in brackets, so a block holding only it is dropped.
  if (count == 1 && std::strcmp(first->key, "language") == 0) return;

  lines.push_back(indent + "Metadata:");
  for (const AVDictionaryEntry* entry = first; entry;
       entry = av_dict_get(metadata, "", entry, AV_DICT_IGNORE_SUFFIX)) {
    if (std::strcmp(entry->key, "language") == 0) continue;
    std::string name(MetadataDisplayName(entry->key));
    // Names shorter than 16 characters are padded so the colons line up; longer names push their
    // colon right.
    if (name.size() < 16) name.resize(16, ' ');
    lines.push_back(indent + "  " + name + ": " + entry->value);
  }
}

}  // namespace quadrel
