/*
 * Decides which folder a settings key points to: restoring a stored one, taking one the user
 * browsed to, or making sure it exists. An unusable folder is replaced by a fallback under the
 * user profile, or by the platform default when creation fails, and that fallback is written back
 * to the settings so the next read returns it.
 */
#include "app/FolderRules.h"

#include "app/Messages.h"
#include "platform/ConfigFolder.h"
#include "platform/Folders.h"
#include "platform/UserProfile.h"

namespace quadrel {
namespace {

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
  return text;
}

}  // namespace

std::string FallbackFolder() { return platform::UserProfile() + "/corvexa"; }

std::string RestoreFolder(SettingsStore& settings, const char* key) {
  std::string folder = settings.Folder(key);
  if (!platform::IsFolderWritable(folder)) {
    folder = FallbackFolder();
    settings.SetFolder(key, folder);
  }
  return folder;
}

BrowseResult ChooseOutputFolder(SettingsStore& settings, const std::string& chosen, const std::string& shown) {
  return ChooseFolder(settings, settings_key::kOutPutDir, chosen, shown);
}

BrowseResult ChooseFolder(SettingsStore& settings, const char* key, const std::string& chosen,
                          const std::string& shown) {
  // An empty choice, or the folder already shown, stores nothing and keeps the shown text.
  if (chosen.empty() || chosen == shown) return {BrowseOutcome::Unchanged, shown};
  // A drive root is refused before its writability is checked, and the settings are left
  // untouched.
  if (platform::IsDriveRoot(chosen)) {
    ShowWarning("The path " + chosen + " is not a valid directory.");
    return {BrowseOutcome::DriveRoot, shown};
  }
  if (platform::IsFolderWritable(chosen)) {
    settings.SetFolder(key, chosen);
    return {BrowseOutcome::Stored, chosen};
  }
  // The login name is trimmed of spaces and tabs at both ends before it goes into the warning.
  ShowWarning("You login as " + Trimmed(platform::LoginName()) +
              " .You don't have permission to write to directory:" + chosen);
  const std::string fallback = FallbackFolder();
  settings.SetFolder(key, fallback);
  return {BrowseOutcome::NotWritable, fallback};
}

std::string UsableFolder(SettingsStore& settings, const char* key, bool* created) {
  std::string folder = settings.Folder(key);
  bool ok = platform::CreateFolders(folder);
  if (!ok) {
    const std::string fallback = platform::DefaultFolder();
    ShowWarning("Cannot create output directory:" + folder + ".It will create default directory " + fallback + "!");
    ok = platform::CreateFolders(fallback);
    settings.SetFolder(key, fallback);
    folder = fallback;
  }
  // *created reports only the last CreateFolders call, so it can be false even though the fallback
  // was stored and is returned.
  if (created) *created = ok;
  return folder;
}

}  // namespace quadrel
