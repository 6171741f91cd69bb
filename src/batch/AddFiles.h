#pragma once
// Adding source files to the job list: each file is opened through a temporary
// engine task, which probes it; files the engine cannot open, folders and paths
// already in the list are skipped.
#include <functional>
#include <string>
#include <vector>

#include "app/IniFile.h"
#include "app/SettingsStore.h"
#include "batch/JobList.h"
#include "engine/FFmpegEngine.h"

namespace quadrel {

// The filter of the file-open dialog, word for word.
inline constexpr const char* kAddFilesFilter =
    "Windows Media files (*.wmv,*.asf)|*.wmv;*.asf|Windows Media Audio files (*.wma)|*.wma|MPEG4 files "
    "(*.mp4)|*.mp4|Itunes Video files (*.m4v)|*.m4v|MPEG-4 Audio files (*.m4a)|*.m4a";

struct SkippedFile {
  std::string Path;
  std::string Reason;  // the engine's text; empty for a duplicate or a folder
};

struct AddFilesResult {
  bool LibrariesLoaded = false;  // false: nothing was added
  int Added = 0;
  std::vector<SkippedFile> Skipped;
};

// The media-library folder "LibAV" beside the executable.
std::string MediaLibraryFolder();

// The current format and the output folder of the add-time destinations.
struct AddFilesFormat {
  int FormatCode = 1;
  std::string FileExt = "mp4";
  std::string ZoomMode = "lbox";
  std::function<std::string()> OutputFolder;
};
// From the settings: "FormatCode", its "FileExt" and "parazoom", and "OutPutDir"
// with the folder-creation rule.
AddFilesFormat StoredAddFilesFormat(SettingsStore& settings, const TIniFile& formatFile);

// Loads the engine's libraries and adds paths in order (the dialog's selection).
// Selects the first row when any was added.
AddFilesResult AddFiles(JobList& jobs, TFFmpegEngine& engine, const AddFilesFormat& format,
                        const std::vector<std::string>& paths);

}  // namespace quadrel
