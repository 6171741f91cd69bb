#pragma once
// The machine-wide application-data folder and the INI files shipped with the product.
#include <string>
#include <vector>

namespace quadrel::platform {

// $QUADREL_CONFIG_DIR when set, else $XDG_CONFIG_HOME/varnel-quadrel, else
// ~/.config/varnel-quadrel. Always ends with "/". The folder is not created here.
std::string ConfigFolder();

// Creates the folder with its missing parents. Returns false (and the system's
// reason in *reason) when it does not exist afterwards.
bool CreateFolders(const std::string& folder, std::string* reason = nullptr);

// The folder of the shipped data files: <exe dir>/data when it holds the format
// file (copied there by the build), else <exe dir>/../share/varnel-quadrel (an
// installed program), else the checkout's data/ folder. Ends with "/".
std::string ShippedDataFolder();

// Copies every named file from `from` into `to` when `to` lacks it. Returns the
// names that were missing and could not be copied.
std::vector<std::string> CopyMissingFiles(const std::string& from, const std::string& to,
                                          const std::vector<std::string>& names);

}  // namespace quadrel::platform
