/*
 * Looks up the current user's home folder and login name, preferring the environment or the
 * password database in opposite orders. It also maps the product's legacy Windows default folder
 * onto one under the home folder.
 */
#include "platform/UserProfile.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace quadrel::platform {

std::string UserProfile() {
  if (const char* home = std::getenv("HOME"); home && *home) {
    std::string path = home;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  }
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir) return entry->pw_dir;
  // With neither HOME nor a password entry, "/tmp" is used as the home folder.
  return "/tmp";
}

std::string LoginName() {
  std::string name;
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name) name = entry->pw_name;
  else if (const char* user = std::getenv("USER")) name = user;
  if (name.size() > 254) name.resize(254);
  return name;
}

std::string DefaultFolder() { return UserProfile() + "/corvexa"; }

std::string NativeFolder(const std::string& folder) {
  std::string lower = folder;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return c == '/' ? '\\' : std::tolower(c); });
  while (!lower.empty() && lower.back() == '\\') lower.pop_back();
  // For every other folder the original text, not the lowered one, is returned.
  return lower == "c:\\corvexa" ? DefaultFolder() : folder;
}

}  // namespace quadrel::platform
