/*
 * Gathers what the main window shows: both folders go through RestoreFolder, which may store the
 * fall-back into the file, then format, volume and mute are read, and the version text is
 * refreshed in global before the caption is built from it.
 */
#include "app/MainWindowShow.h"

#include "app/FolderRules.h"
#include "platform/FileVersion.h"

namespace quadrel {

TShownSettings RestoreShownSettings(SettingsStore& settings, TGlobalObject& global) {
  TShownSettings shown;
  shown.outputFolder = RestoreFolder(settings, settings_key::kOutPutDir);
  shown.snapshotFolder = RestoreFolder(settings, settings_key::kSnapOutPutDir);
  shown.formatCode = settings.FormatCode();
  shown.formatName = settings.FormatName();
  shown.volume = settings.Volume();
  const int mute = settings.MuteValue();
  // Any other stored number leaves mute unset, so the window keeps its checkbox as it is.
  if (mute == 0 || mute == 1) shown.mute = mute == 1;
  global.SetVersionText(BuildVersionText(platform::ExecutableVersion()));
  shown.caption = global.Caption();
  return shown;
}

}  // namespace quadrel
