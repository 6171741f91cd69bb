/*
 * Turns picked paths into job-list entries. Each file is opened as a temporary engine task only
 * long enough to probe its facts; the task is then removed and a record with its destination name
 * and the stored zoom mode is appended. The format is read once from the settings and the format
 * file, while the output folder is looked up again for each file.
 */
#include "batch/AddFiles.h"

#include <filesystem>

#include "app/FolderRules.h"
#include "batch/DestinationName.h"
#include "batch/FormatSections.h"
#include "batch/SourceFacts.h"
#include "engine/TaskOptions.h"
#include "engine/support/FFmpegLoader.h"
#include "probe/AVProbe.h"

namespace quadrel {

namespace {

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::path(path), ec);
}

}  // namespace

std::string MediaLibraryFolder() { return DefaultLibraryFolder(); }

AddFilesFormat StoredAddFilesFormat(SettingsStore& settings, const TIniFile& formatFile) {
  AddFilesFormat format;
  format.FormatCode = settings.FormatCode();
  format.FileExt = ReadFileExt(formatFile, format.FormatCode);
  format.ZoomMode = ReadZoomMode(settings.Ini(), format.FormatCode);
  // The folder is resolved per file when called, so a folder that cannot be created then is
  // replaced by the default, which is stored, following the UsableFolder rule.
  format.OutputFolder = [&settings] { return UsableFolder(settings, settings_key::kOutPutDir); };
  return format;
}

AddFilesResult AddFiles(JobList& jobs, TFFmpegEngine& engine, const AddFilesFormat& format,
                        const std::vector<std::string>& paths) {
  AddFilesResult result;
  // Without the media libraries nothing is added and LibrariesLoaded stays false, telling the
  // caller that the load failed rather than the files.
  if (!engine.LoadLibraries(MediaLibraryFolder())) return result;
  result.LibrariesLoaded = true;

  // Starts from an empty task list so the index returned by AddTask belongs to this file alone.
  engine.ClearTasks();
  const std::string& ext = format.FileExt;

  for (int index = 0; index < static_cast<int>(paths.size()); ++index) {
    const std::string& path = paths[index];
    // Folders and files already listed are skipped with an empty reason, unlike files the engine
    // refuses, which carry its error text.
    if (IsFolder(path) || jobs.Contains(path)) {
      result.Skipped.push_back({path, {}});
      continue;
    }
    // With no folder function set, the current folder "." is used.
    const std::string folder = format.OutputFolder ? format.OutputFolder() : std::string(".");
    // The suffix is "_ipod." plus the format extension, so "mp4" gives "_ipod.mp4".
    const std::string dest = DestinationName(folder, path, "_ipod." + ext);

    TInputOptions input;
    input.FileName = path;
    const int task = engine.AddTask(path, input);
    if (task < 0) {
      result.Skipped.push_back({path, engine.LastErrorText()});
      continue;
    }
    SourceFacts facts;
    // With no probe, facts keep their defaults and the duration becomes 0.
    if (TAVProbe* probe = engine.InputProbe(task, 0)) facts = ReadSourceFacts(*probe);

    TlvFilesRecord record;
    // AddIndex is the position in paths, skipped paths included, so the indices of added records
    // can have gaps.
    record.AddIndex = index;
    record.SourceFile = path;
    record.DestFile = dest;
    // Microseconds are truncated to whole seconds: 90,500,000 µs gives 90.
    record.DurationSec = static_cast<int32_t>(facts.DurationUs / 1000000);
    record.ZoomMode = format.ZoomMode;
    jobs.Append(std::move(record), facts);
    ++result.Added;

    engine.RemoveTask(task);
    engine.ClearTasks();
  }
  // The first row is selected only when at least one file was added.
  if (result.Added > 0) jobs.Select(0);
  return result;
}

}  // namespace quadrel
