#pragma once
// Questions about folders that the folder rules ask: can we write here, is this
// a drive root, is this on an optical disc.
#include <string>

namespace quadrel::platform {

// Creates a uniquely named empty file "<prefix>XXXXXX" in the folder and returns
// its path, or "" when that is impossible.
std::string MakeTempFile(const std::string& folder, const std::string& prefix);

// Writes a uniquely named temporary file with the prefix "DA" into the folder
// and deletes it again; true only when both work. A missing folder is not writable.
bool IsFolderWritable(const std::string& folder);

// A chosen path of three characters or fewer, "/" included.
bool IsDriveRoot(const std::string& path);

// True when the path lies on a mounted iso9660 or udf file system.
bool IsOnOpticalDisc(const std::string& path);
// Same, reading the mount table from the given text (the form of /proc/mounts).
bool IsOnOpticalDisc(const std::string& path, const std::string& mountTable);

}  // namespace quadrel::platform
