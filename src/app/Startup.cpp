/*
 * Prepares the config folder and fills TGlobalObject. The folder is created, the shipped INI files
 * are copied in only where missing, and writability is checked. The settings path always points
 * into the config folder, while the format file falls back to the shipped copy when the config
 * copy is absent.
 */
#include "app/Startup.h"

#include <filesystem>

#include "app/ApplicationTitle.h"
#include "app/Messages.h"
#include "platform/ConfigFolder.h"
#include "platform/FileVersion.h"
#include "platform/Folders.h"

namespace quadrel {

TGlobalObject StartApplicationCore() {
  const std::string folder = platform::ConfigFolder();
  const std::string shipped = platform::ShippedDataFolder();
  std::string reason;
  // CreateFolders fills reason on failure; the copy is tried only once the folder exists, and the
  // writability test comes after it, so a folder that exists but refuses writes is still reported.
  bool usable = platform::CreateFolders(folder, &reason);
  if (usable) {
    platform::CopyMissingFiles(shipped, folder, {kFormatFileName, kSettingsFileName});
    usable = platform::IsFolderWritable(folder);
    if (!usable) reason = "permission denied";
  }
  if (!usable) {
    ShowWarning("The settings folder " + folder + " cannot be written (" + reason +
                ").\nThe program starts with its default settings; changed settings are not saved.");
  }

  TGlobalObject global;
  // Plain concatenation: the folder text must end with its separator for this to name a file
  // inside that folder.
  global.SetSettingsFile(folder + kSettingsFileName);
  std::error_code error;
  const std::string formatFile = folder + kFormatFileName;
  // The error_code keeps exists from throwing; a failed check counts as absent and selects the
  // shipped copy.
  global.SetFormatFile(std::filesystem::exists(formatFile, error) ? formatFile : shipped + kFormatFileName);
  global.SetProductTitle(kProductTitle);
  global.SetWebSiteAddress(kWebSiteAddress);
  global.SetHelpAddress(kHelpAddress);
  global.SetVersionText(BuildVersionText(platform::ExecutableVersion()));
  // From here on ShowMessage boxes are captioned with the product title.
  SetApplicationTitle(global.ProductTitle());
  return global;
}

}  // namespace quadrel
