#include "batch/JobProblems.h"

#include <unistd.h>

#include <filesystem>

#include "platform/Folders.h"

namespace quadrel {

FormatNeeds NeedsOfFormat(int formatCode) {
  FormatNeeds needs;
  needs.Video = formatCode < 300;
  needs.Dv = formatCode == 208 || formatCode == 209;
  return needs;
}

bool FolderCanTakeFiles(const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(folder, ec);
  if (ec) return false;
  if (std::filesystem::is_directory(path, ec)) return platform::IsFolderWritable(path.string());
  if (std::filesystem::exists(path, ec)) return false;  // a file stands in the way
  // A missing folder is made with its parents: the first one that exists decides.
  for (path = path.parent_path(); !path.empty(); path = path.parent_path()) {
    if (std::filesystem::exists(path, ec))
      return std::filesystem::is_directory(path, ec) && access(path.c_str(), W_OK | X_OK) == 0;
    if (path == path.root_path()) break;
  }
  return false;
}

std::vector<std::string> SourceProblems(const SourceStreams& source, const FormatNeeds& format) {
  std::vector<std::string> problems;
  // A video format takes a sound-only source as sound alone, except DV, which must
  // have a picture; a source with neither has nothing to give.
  if (format.Video && !source.HasVideo && (format.Dv || !source.HasSound))
    problems.push_back(format.Dv ? kDvNoPictureText : kNoPictureText);
  if (!format.Video && !source.HasSound) problems.push_back(kNoSoundText);
  return problems;
}

std::vector<std::string> ProblemsBeforeRun(const SourceStreams& source, const FormatNeeds& format,
                                           const std::string& outputFolder) {
  std::vector<std::string> problems = SourceProblems(source, format);
  if (!FolderCanTakeFiles(outputFolder)) problems.push_back(kFolderNotWritableText + outputFolder);
  return problems;
}

}  // namespace quadrel
