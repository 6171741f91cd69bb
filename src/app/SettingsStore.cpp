/*
 * Maps each named setting to its key in the "settings" or "lstformat" section of one TIniFile,
 * applying defaults and range checks on read. Every getter reopens the file, so a value written
 * elsewhere is seen at once, and every setter returns whether the file write succeeded.
 */
#include "app/SettingsStore.h"

#include "platform/UserProfile.h"

namespace quadrel {

using namespace settings_key;

// Reporting is turned on here so a failed write reaches the user once through Messages, whichever
// setter caused it.
SettingsStore::SettingsStore(std::string settingsFile) : ini_(std::move(settingsFile)) {
  // Every caller writes through here; the user hears of a failed write once.
  ini_.SetReportFailedWrites(true);
}

// A missing key yields kDefaultFolderText; the stored text also goes through
// platform::NativeFolder, which turns that default text into a path on this system.
std::string SettingsStore::Folder(const char* key) const {
  return platform::NativeFolder(ini_.ReadString(kSection, key, kDefaultFolderText));
}
bool SettingsStore::SetFolder(const char* key, const std::string& folder) {
  return ini_.WriteString(kSection, key, folder);
}
std::string SettingsStore::OutPutDir() const { return Folder(kOutPutDir); }
bool SettingsStore::SetOutPutDir(const std::string& folder) { return SetFolder(kOutPutDir, folder); }
std::string SettingsStore::SnapOutPutDir() const { return Folder(kSnapOutPutDir); }
bool SettingsStore::SetSnapOutPutDir(const std::string& folder) { return SetFolder(kSnapOutPutDir, folder); }

int SettingsStore::FormatCode() const { return ini_.ReadInteger(kSection, kFormatCode, kDefaultFormatCode); }
std::string SettingsStore::FormatName() const { return ini_.ReadString(kSection, kFormatName, kDefaultFormatName); }
// Name and code go into one WriteValues call, so the file is replaced once and never holds a new
// name beside an old code.
bool SettingsStore::SetFormat(int code, const std::string& name) {
  return ini_.WriteValues(kSection, {{kFormatName, name}, {kFormatCode, std::to_string(code)}});
}

int SettingsStore::SkinIndex() const { return ini_.ReadInteger(kSection, kSkinIndex, 0); }
bool SettingsStore::SetSkinIndex(int index) { return ini_.WriteInteger(kSection, kSkinIndex, index); }

// Stored values 0..128 pass unchanged and -5 or 200 give 64, while a missing or unparsable key
// gives 0, because that default lies inside the range.
int SettingsStore::Volume() const {
  const int volume = ini_.ReadInteger(kSection, kVolume, 0);
  return volume < 0 || volume > 128 ? 64 : volume;
}
bool SettingsStore::SetVolume(int volume) { return ini_.WriteInteger(kSection, kVolume, volume); }
int SettingsStore::MuteValue() const { return ini_.ReadInteger(kSection, kMute, 0); }
bool SettingsStore::SetMute(bool mute) { return ini_.WriteBool(kSection, kMute, mute); }

int SettingsStore::Priority() const { return ini_.ReadInteger(kSection, kPriority, 1); }
TConvertPriority SettingsStore::ConvertPriority() const {
  const int value = Priority();
  // Values 0..3 are cast straight to the enum (2 gives Lower); anything else, such as 7 or -1,
  // gives Normal.
  return value >= 0 && value <= 3 ? static_cast<TConvertPriority>(value) : TConvertPriority::Normal;
}
bool SettingsStore::SetPriority(int priority) { return ini_.WriteInteger(kSection, kPriority, priority); }

// The four snapshot flags default to true; any stored non-zero integer reads as true, and a
// non-numeric value reads as the default.
bool SettingsStore::SnapFullSize() const { return ini_.ReadBool(kSection, kSnapFullSize, true); }
bool SettingsStore::SnapSmallSize() const { return ini_.ReadBool(kSection, kSnapSmallSize, true); }
bool SettingsStore::SnapBmp() const { return ini_.ReadBool(kSection, kSnapBmp, true); }
bool SettingsStore::SnapJpg() const { return ini_.ReadBool(kSection, kSnapJpg, true); }
int SettingsStore::JpgCmp() const { return ini_.ReadInteger(kSection, kJpgCmp, 30); }
bool SettingsStore::SetSnapFullSize(bool on) { return ini_.WriteBool(kSection, kSnapFullSize, on); }
bool SettingsStore::SetSnapSmallSize(bool on) { return ini_.WriteBool(kSection, kSnapSmallSize, on); }
bool SettingsStore::SetSnapBmp(bool on) { return ini_.WriteBool(kSection, kSnapBmp, on); }
bool SettingsStore::SetSnapJpg(bool on) { return ini_.WriteBool(kSection, kSnapJpg, on); }
bool SettingsStore::SetJpgCmp(int quality) {
  // Zero or a negative quality returns false without touching the file; no upper bound is checked
  // here.
  return quality > 0 ? ini_.WriteInteger(kSection, kJpgCmp, quality) : false;
}

bool SettingsStore::CategoryCollapsed(int category) const {
  // The category number becomes the key name, so category 12 is key "12" in "lstformat"; a missing
  // key means collapsed.
  return ini_.ReadBool(kCategorySection, std::to_string(category), true);
}
bool SettingsStore::SetCategoryCollapsed(int category, bool collapsed) {
  return ini_.WriteBool(kCategorySection, std::to_string(category), collapsed);
}

}  // namespace quadrel
