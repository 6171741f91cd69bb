/*
 * Works out where the program's settings live and where its shipped data files are, then creates
 * and fills the settings folder. ConfigFolder picks the folder from environment variables or the
 * home folder, CreateFolders makes it, and CopyMissingFiles copies named files into it from
 * ShippedDataFolder without overwriting any that already exist.
 */
#include "platform/ConfigFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/ExecutablePath.h"
#include "platform/UserProfile.h"

namespace quadrel::platform {
namespace fs = std::filesystem;

namespace {

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string ConfigFolder() {
  // A set override is used as given, even a relative path; only a trailing slash is added.
  if (std::string dir = Env("QUADREL_CONFIG_DIR"); !dir.empty()) return WithSlash(dir);
  std::string base = Env("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules require, so a value like "cfg" falls
  // back to the home folder's .config.
  if (base.empty() || base.front() != '/') base = WithSlash(UserProfile()) + ".config";
  return WithSlash(WithSlash(base) + "varnel-quadrel");
}

bool CreateFolders(const std::string& folder, std::string* reason) {
  std::error_code error;
  fs::create_directories(folder, error);
  // Success means the folder exists afterwards, so a folder that already existed counts even if
  // create_directories reported an error.
  if (fs::is_directory(folder)) return true;
  if (reason) *reason = error ? error.message() : "not a folder";
  return false;
}

std::string ShippedDataFolder() {
  const std::string beside = ExecutableDir() + "/data/";
  if (fs::exists(beside + "varnelquadrelformat.ini")) return beside;
  const std::string installed = ExecutableDir() + "/../share/varnel-quadrel/";
  if (fs::exists(installed + "varnelquadrelformat.ini")) return installed;
#ifdef QUADREL_SOURCE_DATA_DIR
  return WithSlash(QUADREL_SOURCE_DATA_DIR);
#else
  return beside;
#endif
}

std::vector<std::string> CopyMissingFiles(const std::string& from, const std::string& to,
                                          const std::vector<std::string>& names) {
  std::vector<std::string> failed;
  for (const std::string& name : names) {
    const fs::path target = fs::path(to) / name;
    std::error_code error;
    if (fs::exists(target, error)) continue;
    if (!fs::copy_file(fs::path(from) / name, target, error) || error) failed.push_back(name);
  }
  return failed;
}

}  // namespace quadrel::platform
