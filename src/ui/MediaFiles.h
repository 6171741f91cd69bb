#pragma once
// The Add dialog's filters. The first, "All media files", lists every media
// ending the program takes from a folder (batch/MediaFolder.h), so adding a
// folder or dropping one gives exactly the files this filter shows.
#include <QString>

namespace quadrel {

// The Add dialog's filter list in the toolkit's form ("caption (*.a *.b);;...").
QString AddFilesDialogFilter();

}  // namespace quadrel
