#pragma once
// Snapshots: the full and the small picture written as "Snapshot_full" and
// "Snapshot_small" BMP and/or JPEG files into the snapshot folder, as the
// preferences choose. The same files every time; an earlier snapshot is overwritten.
#include <string>

#include "app/SettingsStore.h"
#include "engine/support/Bitmap24.h"

namespace quadrel {

// The preferences' choices. A flag counts only when it is stored as exactly 1; a
// missing flag counts as 1, a missing quality as 30.
struct SnapshotChoice {
  bool full = true;
  bool small = true;
  bool bmp = true;
  bool jpg = true;
  int quality = 30;
};
SnapshotChoice ReadSnapshotChoice(const SettingsStore& settings);

struct SnapshotOutcome {
  std::string folder;  // where the files went (empty when no folder could be had)
  bool complete = false;  // every chosen file was written
};

// Writes the chosen files in the order full BMP, small BMP, full JPEG, small JPEG.
// The snapshot folder is created when missing; when that is impossible the message
// "Cannot create output directory:..." is shown and the default folder is used and
// stored. A file that cannot be written is reported and ends the writing; the
// files written before it stay. Without a full picture nothing is done at all;
// an empty small picture writes no small files.
SnapshotOutcome WriteSnapshotFiles(const Bitmap24& full, const Bitmap24& small, SettingsStore& settings);

// A copy of the picture stretched over width x height (the aspect is not kept).
Bitmap24 StretchPicture(const Bitmap24& picture, int width, int height);

}  // namespace quadrel
