/*
 * Collects media files for adding folders. MediaFilesInFolder marks the folder's canonical path as
 * seen, then List walks it depth first: it sorts each folder's entries by name, skips hidden ones,
 * recurses into subfolders whose canonical path is new and keeps regular files that
 * IsMediaFileName accepts. ExpandFolders does this for each folder it is given.
 */
#include "batch/MediaFolder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <set>
#include <string_view>

namespace quadrel {
namespace {

namespace fs = std::filesystem;

// Lower case and without the dot, because IsMediaFileName lowers the name's ending and drops its
// dot before searching.
constexpr std::array<std::string_view, 46> kMediaEndings{
    "3g2", "3gp", "aac", "ac3", "aif", "aiff", "amr", "asf", "au",  "avi",  "divx", "dv",  "f4v",  "flac", "flv",
    "m2t", "m2ts", "m2v", "m4a", "m4v", "mka", "mkv", "mod", "mov", "mp2",  "mp3",  "mp4", "mpeg", "mpg",  "mts",
    "mxf", "nut", "oga", "ogg", "ogv", "opus", "qt",  "rm",  "rmvb", "ts",  "vob",  "wav", "webm", "wma",  "wmv",
    "xvid",
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A read error ends the loop at the first failing entry; the entries read so far are still sorted
// and listed.
void List(const fs::path& folder, std::set<fs::path>& seen, FolderListing& listing) {
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec))
    entries.push_back(*it);
  // Recursion happens inside the loop below, so a subfolder's files land where its name falls
  // among its siblings.
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path().filename() < b.path().filename(); });
  for (const fs::directory_entry& entry : entries) {
    // Hidden entries (".thumbnails", "._clip.mp4" of other systems) are not the user's media.
    if (entry.path().filename().string().starts_with(".")) continue;
    std::error_code e;
    if (entry.is_directory(e)) {
      // The canonical path resolves links, so a folder reached a second time, through a loop or
      // another link, fails the insert and goes to SkippedLinks instead.
      const fs::path real = fs::canonical(entry.path(), e);
      if (e) continue;
      if (!seen.insert(real).second) {
        listing.SkippedLinks.push_back(entry.path().string());
        continue;
      }
      // The path as reached is passed, not the canonical one, so listed files keep the link's
      // folder in their paths.
      List(entry.path(), seen, listing);
    } else if (entry.is_regular_file(e) && IsMediaFileName(entry.path().filename().string())) {
      listing.Files.push_back(entry.path().string());
    }
  }
}

}  // namespace

std::span<const std::string_view> MediaEndings() { return kMediaEndings; }

bool IsMediaFileName(const std::string& name) {
  // "Clip.MP4" gives ".mp4" and matches "mp4"; an ending of only "." or none has under two
  // characters and fails.
  const std::string ending = Lower(fs::path(name).extension().string());
  if (ending.size() < 2) return false;
  return std::find(kMediaEndings.begin(), kMediaEndings.end(), std::string_view(ending).substr(1)) != kMediaEndings.end();
}

FolderListing MediaFilesInFolder(const std::string& folder) {
  FolderListing listing;
  std::set<fs::path> seen;
  std::error_code ec;
  // A folder that cannot be resolved gives an empty listing.
  const fs::path real = fs::canonical(folder, ec);
  if (ec) return listing;
  seen.insert(real);
  List(fs::path(folder), seen, listing);
  return listing;
}

std::vector<std::string> ExpandFolders(const std::vector<std::string>& paths) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code ec;
    // is_directory follows links; a path whose check fails is kept as given.
    if (fs::is_directory(path, ec)) {
      const FolderListing listing = MediaFilesInFolder(path);
      files.insert(files.end(), listing.Files.begin(), listing.Files.end());
    } else {
      files.push_back(path);
    }
  }
  return files;
}

}  // namespace quadrel
