/*
 * Answers folder questions with POSIX calls. Writability is tested by creating and then removing a
 * mkstemp file. Optical-disc detection parses a mount table in /proc/mounts form, picks the
 * longest mount point that contains the canonical path, and checks that mount's file-system type.
 */
#include "platform/Folders.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace quadrel::platform {
namespace fs = std::filesystem;

std::string MakeTempFile(const std::string& folder, const std::string& prefix) {
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error)) return "";
  std::string pattern = folder;
  if (pattern.back() != '/') pattern += '/';
  pattern += prefix + "XXXXXX";
  // mkstemp overwrites the six X's in place, so it needs a writable, NUL-terminated copy of the
  // pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0) return "";
  // Only the name is wanted; the empty file stays behind for the caller.
  close(fd);
  return buffer.data();
}

bool IsFolderWritable(const std::string& folder) {
  const std::string file = MakeTempFile(folder, "DA");
  if (file.empty()) return false;
  return unlink(file.c_str()) == 0;
}

bool IsDriveRoot(const std::string& path) { return path.size() <= 3; }

namespace {

// /proc/mounts writes blanks and other odd characters in paths as \ooo.
std::string UnescapeMountPath(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // i + 3 < size means three characters follow the backslash, so "\040" becomes a blank. A
    // backslash not followed by three octal digits is kept as is.
    if (text[i] == '\\' && i + 3 < text.size()) {
      const std::string digits = text.substr(i + 1, 3);
      if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
        out += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool IsUnder(const std::string& path, const std::string& mountPoint) {
  if (mountPoint == "/") return true;
  if (path.compare(0, mountPoint.size(), mountPoint) != 0) return false;
  // The match must end at a slash, so mount point "/mnt/cd" does not claim "/mnt/cdrom".
  return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

}  // namespace

bool IsOnOpticalDisc(const std::string& path, const std::string& mountTable) {
  std::error_code error;
  fs::path absolute = fs::weakly_canonical(fs::absolute(path, error), error);
  const std::string target = absolute.empty() ? path : absolute.string();
  // The longest mount point that holds the path decides.
  std::size_t best = 0;
  bool optical = false;
  std::istringstream lines(mountTable);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string device, mountPoint, type;
    if (!(fields >> device >> mountPoint >> type)) continue;
    mountPoint = UnescapeMountPath(mountPoint);
    // On equal lengths the later line wins, so a file system mounted over another at the same
    // point decides.
    if (!IsUnder(target, mountPoint) || mountPoint.size() < best) continue;
    best = mountPoint.size();
    optical = type == "iso9660" || type == "udf";
  }
  return optical;
}

bool IsOnOpticalDisc(const std::string& path) {
  std::ifstream mounts("/proc/mounts");
  std::stringstream text;
  text << mounts.rdbuf();
  return IsOnOpticalDisc(path, text.str());
}

}  // namespace quadrel::platform
