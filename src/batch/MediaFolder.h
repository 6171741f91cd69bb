#pragma once
// The media files of a folder, for adding whole folders: every file with a media
// ending, not hidden, in the folder and all folders below it, in name order (a folder's
// entries sorted by name, each subfolder listed where its name falls). Folders
// reached again through a symbolic link (a loop, or a second way to the same
// folder) are listed once.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quadrel {

// The media endings, lower case, without the dot.
std::span<const std::string_view> MediaEndings();

// True for a file name with one of the media endings the program converts from
// (letter case ignored): video and sound containers, and plain sound streams.
bool IsMediaFileName(const std::string& name);

struct FolderListing {
  std::vector<std::string> Files;         // full paths, in name order
  std::vector<std::string> SkippedLinks;  // links to folders already listed
};
FolderListing MediaFilesInFolder(const std::string& folder);

// The paths as given, each folder replaced by its media files (a file named
// explicitly is kept whatever its ending; the engine decides whether it opens).
std::vector<std::string> ExpandFolders(const std::vector<std::string>& paths);

}  // namespace quadrel
