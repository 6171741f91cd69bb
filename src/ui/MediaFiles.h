#pragma once
// Which files count as media: the filters of the Add dialog and the files taken
// from a drop. The first filter, "All media files", lists every extension the
// other filters list, and a dropped folder gives exactly those files.
#include <QString>
#include <string>
#include <vector>

namespace quadrel {

// The Add dialog's filter list in the toolkit's form ("caption (*.a *.b);;...").
QString AddFilesDialogFilter();
// Every extension of the filters, lower case, without the dot.
const std::vector<std::string>& MediaExtensions();
// The file name ends in one of them (in any letter case).
bool IsMediaFileName(const std::string& path);
// The paths of a drop, in order: a file as it is; a folder gives its media files
// and those of its sub-folders, in name order.
std::vector<std::string> CollectDroppedFiles(const std::vector<std::string>& paths);

}  // namespace quadrel
