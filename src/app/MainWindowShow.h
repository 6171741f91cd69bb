#pragma once
// What the main window restores from the settings file every time it is shown
// (at start and after every skin change).
#include <optional>
#include <string>

#include "app/GlobalObject.h"
#include "app/SettingsStore.h"

namespace quadrel {

struct TShownSettings {
  std::string outputFolder;    // writable, or the fall-back (stored back)
  std::string snapshotFolder;  // same rule
  int formatCode = kDefaultFormatCode;
  std::string formatName;
  int volume = 0;             // 0..128
  std::optional<bool> mute;   // unset: a stored value other than 0/1 leaves the box alone
  std::string caption;        // ProductTitle + VersionText
};

// Runs the folder rules, reads the current format, the volume and the mute
// state, and builds the version text (into global) and the caption.
TShownSettings RestoreShownSettings(SettingsStore& settings, TGlobalObject& global);

}  // namespace quadrel
