#pragma once
// The current user: home folder (what the product calls USERPROFILE), login name
// and the product's default folder.
#include <string>

namespace quadrel::platform {

// $HOME, else the home folder of the password database; no trailing "/".
std::string UserProfile();

// The login name of the effective user, at most 254 characters.
std::string LoginName();

// The product's default folder: the home folder + "/corvexa".
std::string DefaultFolder();

// Maps the product's historical default "c:\corvexa" (any letter case, either
// slash) to DefaultFolder(); every other text comes back unchanged.
std::string NativeFolder(const std::string& folder);

}  // namespace quadrel::platform
