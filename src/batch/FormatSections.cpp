#include "batch/FormatSections.h"

namespace quadrel {

std::string FormatSectionName(int code) { return "formatInfo" + std::to_string(code); }

std::string ReadFileExt(const TIniFile& formatFile, int code) {
  return formatFile.ReadString(FormatSectionName(code), "FileExt", "mp4");
}

std::string ReadZoomMode(const TIniFile& settingsFile, int code) {
  return settingsFile.ReadString(FormatSectionName(code), "parazoom", "lbox");
}

FormatSections CurrentFormatSections(const TIniFile& settingsFile, const TIniFile& formatFile, int code) {
  const std::string section = FormatSectionName(code);
  return {
      [formatFile, section](const std::string& key, const std::string& def) {
        return formatFile.ReadString(section, key, def);
      },
      [settingsFile, section](const std::string& key, const std::string& def) {
        return settingsFile.ReadString(section, key, def);
      },
  };
}

}  // namespace quadrel
