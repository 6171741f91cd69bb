#pragma once
// The rules that keep the output folder and the snapshot folder usable: a
// writability test with a fall-back into the user's home folder.
#include <string>

#include "app/SettingsStore.h"

namespace quadrel {

// The fall-back folder: USERPROFILE + "corvexa" (on this system $HOME/corvexa).
std::string FallbackFolder();

// At start: reads the folder key; when it is not writable, stores and returns the
// fall-back instead (silently).
std::string RestoreFolder(SettingsStore& settings, const char* key);

enum class BrowseOutcome {
  Unchanged,    // no folder chosen, or the one already shown
  DriveRoot,    // refused: "The path ... is not a valid directory."
  Stored,       // writable; stored in "OutPutDir"
  NotWritable,  // refused with the permission message; the fall-back was stored
};

struct BrowseResult {
  BrowseOutcome outcome = BrowseOutcome::Unchanged;
  std::string folder;  // what the folder field shows afterwards
};

// The output folder returned by the folder picker (empty when cancelled), given
// the folder field's current text. Shows the messages itself.
BrowseResult ChooseOutputFolder(SettingsStore& settings, const std::string& chosen, const std::string& shown);
// The same rule for any folder key ("SnapOutPutDir" in the preferences).
BrowseResult ChooseFolder(SettingsStore& settings, const char* key, const std::string& chosen,
                          const std::string& shown);

// At conversion or snapshot time: the stored folder, created with its missing
// parents. When that fails: the message "Cannot create output directory:...",
// the default folder is created and stored in the key and returned instead.
// *created is false when even the default folder could not be made.
std::string UsableFolder(SettingsStore& settings, const char* key, bool* created = nullptr);

}  // namespace quadrel
