/*
 * Builds the string readers of the current format: plain reads of the format file's section, and
 * reads of the settings file through StoredFormatValue; the readers capture the TIniFile objects
 * by value, so they stay usable after the arguments are gone.
 */
#include "batch/FormatSections.h"

#include "catalogue/FormatCatalogue.h"
#include "catalogue/FormatKeys.h"
#include "catalogue/FormatProfileStore.h"

namespace quadrel {

// A format section without a "FileExt" key yields "mp4".
std::string ReadFileExt(const TIniFile& formatFile, int code) {
  return formatFile.ReadString(FormatSection(code), format_key::kFileExt, "mp4");
}

// Read through StoredFormatValue like every other settings-file key here; a format with nothing
// stored yields "lbox".
std::string ReadZoomMode(const TIniFile& settingsFile, int code) {
  return StoredFormatValue(settingsFile, code, format_key::kParaZoom, "lbox");
}

FormatSections CurrentFormatSections(const TIniFile& settingsFile, const TIniFile& formatFile, int code) {
  // Built once, so both readers share the same section name rather than rebuilding it on each
  // call.
  const std::string section = FormatSection(code);
  return {
      [formatFile, section](const std::string& key, const std::string& def) {
        return formatFile.ReadString(section, key, def);
      },
      [settingsFile, code](const std::string& key, const std::string& def) {
        return StoredFormatValue(settingsFile, code, key, def);
      },
  };
}

}  // namespace quadrel
