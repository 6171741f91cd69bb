/*
 * Reads option lists, default positions and other values from the format file, one section per
 * format code. It also provides helpers that turn a stored list text into choices.
 * StoredFormatValue falls back from the user's settings file to the shipped one. ListApplies and
 * SplitList are what FillLists uses to decide whether a control is enabled and what it lists.
 */
#include "catalogue/FormatProfileStore.h"

#include <cstring>

#include "app/GlobalObject.h"
#include "catalogue/FormatCatalogue.h"
#include "platform/ConfigFolder.h"

namespace quadrel {

using namespace format_key;

FormatProfileStore::FormatProfileStore(std::string formatFile) : ini_(std::move(formatFile)) {}

std::string FormatProfileStore::Container(int code) const { return Value(code, kFormat, kNull); }
std::string FormatProfileStore::FileExt(int code) const { return Value(code, kFileExt, "mp4"); }
std::string FormatProfileStore::List(int code, const char* key) const { return Value(code, key, kNull); }
int FormatProfileStore::DefaultPosition(int code, const char* positionKey) const {
  return ini_.ReadInteger(FormatSection(code), positionKey, 0);
}
std::string FormatProfileStore::Value(int code, const char* key, const std::string& def) const {
  return ini_.ReadString(FormatSection(code), key, def);
}

std::string StoredFormatValue(const TIniFile& settingsFile, int code, const std::string& key, const std::string& def) {
  const std::string section = FormatSection(code);
  // ValueExists, not the default, decides, so a key stored with an empty value is kept instead of
  // falling through.
  if (settingsFile.ValueExists(section, key)) return settingsFile.ReadString(section, key, def);
  // The shipped file is opened anew on each call that falls back.
  const TIniFile shipped(platform::ShippedDataFolder() + kSettingsFileName);
  return shipped.ReadString(section, key, def);
}

bool ListApplies(const std::string& list, bool emptyMeansNull) {
  if (list == kNull) return false;
  // Example: "" applies for the frame size list (enabled, no items) but not for the video encoder
  // list.
  return !(emptyMeansNull && list.empty());
}

bool EmptyListMeansNull(const char* listKey) {
  for (const char* key : {kVideoEncoder, kAudioBitRate, kSampleRate, kAudioEncoder, kChannel, kVolume}) {
    if (std::strcmp(key, listKey) == 0) return true;
  }
  return false;
}

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  if (list.empty()) return items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    // With no further comma, comma - start is huge and substr takes the rest; "a,,b" gives three
    // items with an empty middle one, and a trailing comma adds an empty last item.
    items.push_back(list.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

}  // namespace quadrel
