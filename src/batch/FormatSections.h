#pragma once
// The keys of the current format that the job list and the batch read: the
// sections "formatInfo" + code of the format file and of the settings file.
#include <string>

#include "app/IniFile.h"
#include "batch/OptionBuilder.h"

namespace quadrel {

// "FileExt" of the format file (default "mp4").
std::string ReadFileExt(const TIniFile& formatFile, int code);
// "parazoom" of the settings file (default "lbox").
std::string ReadZoomMode(const TIniFile& settingsFile, int code);
// Readers over both sections for the option builder; each read opens the file.
FormatSections CurrentFormatSections(const TIniFile& settingsFile, const TIniFile& formatFile, int code);

}  // namespace quadrel
