#pragma once
// The settings file (varnelquadrelconverter.ini): section "settings" with its
// keys and defaults, section "lstformat" with the picker's collapsed categories,
// and the sections "formatInfo" + code (see catalogue/FormatOptions.h). Every
// access opens the file (TIniFile); keys match without regard to letter case, so
// "SnapOutPutDir"/"snapOutPutDir" and "priority"/"Priority" are one key each.
#include <string>

#include "app/IniFile.h"

namespace quadrel {

namespace settings_key {
inline constexpr const char* kSection = "settings";
inline constexpr const char* kOutPutDir = "OutPutDir";
inline constexpr const char* kSnapOutPutDir = "SnapOutPutDir";
inline constexpr const char* kFormatCode = "FormatCode";
inline constexpr const char* kFormatName = "FormatName";
inline constexpr const char* kSkinIndex = "skinIndex";
inline constexpr const char* kVolume = "volume";
inline constexpr const char* kMute = "mute";
inline constexpr const char* kPriority = "priority";
inline constexpr const char* kSnapFullSize = "snapFullSize";
inline constexpr const char* kSnapSmallSize = "snapSmallSize";
inline constexpr const char* kSnapBmp = "snapBmp";
inline constexpr const char* kSnapJpg = "snapJpg";
inline constexpr const char* kJpgCmp = "jpgCmp";
inline constexpr const char* kCategorySection = "lstformat";
}  // namespace settings_key

// The stored default of both folders; on this system it stands for the home
// folder + "/corvexa" (platform::NativeFolder).
inline constexpr const char* kDefaultFolderText = "c:\\corvexa";
inline constexpr int kDefaultFormatCode = 1;
inline constexpr const char* kDefaultFormatName = "Apple iPod Video MPEG-4 Movie (*.mp4)";
inline constexpr int kSkinCount = 7;

// Conversion thread priority as stored in "priority".
enum class TConvertPriority { Idle = 0, Normal = 1, Lower = 2, Lowest = 3 };

class SettingsStore {
 public:
  explicit SettingsStore(std::string settingsFile);

  TIniFile& Ini() { return ini_; }
  const TIniFile& Ini() const { return ini_; }
  const std::string& FileName() const { return ini_.FileName(); }

  // Folders as stored, "c:\corvexa" (the default) mapped to the real path.
  std::string OutPutDir() const;
  bool SetOutPutDir(const std::string& folder);
  std::string SnapOutPutDir() const;
  bool SetSnapOutPutDir(const std::string& folder);
  std::string Folder(const char* key) const;
  bool SetFolder(const char* key, const std::string& folder);

  int FormatCode() const;            // default 1
  std::string FormatName() const;    // default "Apple iPod Video MPEG-4 Movie (*.mp4)"
  bool SetFormat(int code, const std::string& name);

  int SkinIndex() const;  // as stored, default 0 (may lie outside 0..6)
  bool SetSkinIndex(int index);

  int Volume() const;  // default 0; a stored value outside 0..128 gives 64
  bool SetVolume(int volume);
  int MuteValue() const;  // as stored, default 0 (1 muted, 0 not, others leave the box alone)
  bool SetMute(bool mute);

  int Priority() const;  // as stored, default 1
  TConvertPriority ConvertPriority() const;  // a stored value outside 0..3 is normal
  bool SetPriority(int priority);

  bool SnapFullSize() const;
  bool SnapSmallSize() const;
  bool SnapBmp() const;
  bool SnapJpg() const;
  int JpgCmp() const;  // default 30
  bool SetSnapFullSize(bool on);
  bool SetSnapSmallSize(bool on);
  bool SetSnapBmp(bool on);
  bool SetSnapJpg(bool on);
  bool SetJpgCmp(int quality);  // stored only when above 0

  // Section "lstformat": true (the default) shows the category collapsed.
  bool CategoryCollapsed(int category) const;
  bool SetCategoryCollapsed(int category, bool collapsed);

 private:
  TIniFile ini_;
};

}  // namespace quadrel
