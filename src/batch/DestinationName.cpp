#include "batch/DestinationName.h"

#include <filesystem>

namespace quadrel {

bool NameTakenOnDisk(const std::string& path) {
  std::error_code ec;
  // A dangling link still occupies the name; a name that cannot be looked at
  // counts as taken.
  return std::filesystem::symlink_status(std::filesystem::path(path), ec).type() !=
         std::filesystem::file_type::not_found;
}

std::string DestinationName(const std::string& folder, const std::string& sourceFile, const std::string& ending,
                            const std::set<std::string>& reserved) {
  return DestinationName(folder, sourceFile, ending, reserved, NameTakenOnDisk);
}

std::string DestinationName(const std::string& folder, const std::string& sourceFile, const std::string& ending,
                            const std::set<std::string>& reserved, const NameTaken& taken) {
  std::string dir = folder;
  if (dir.empty() || dir.back() != '/') dir += '/';
  const std::string stem = std::filesystem::path(sourceFile).stem().string();
  const std::string base = dir + stem;
  std::string candidate = base + "_(new)" + ending;
  // A folder whose entries cannot be looked at answers "taken" for every name;
  // the count is bounded so that such a folder cannot hold the program here.
  constexpr int kMostTries = 100000;
  for (int n = 1; n <= kMostTries && (taken(candidate) || reserved.count(candidate) > 0); ++n)
    candidate = base + "_(new_" + std::to_string(n) + ")" + ending;
  return candidate;
}

}  // namespace quadrel
