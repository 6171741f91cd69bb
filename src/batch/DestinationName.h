#pragma once
// The destination-naming rule: folder + source name without its extension +
// "_(new)", or "_(new_" n ")" for the first n = 1, 2, ... whose file does not
// exist, + ending (".mp4" at conversion time, "_ipod.mp4" when a file is added).
#include <functional>
#include <set>
#include <string>

namespace quadrel {

// folder may or may not end with "/"; ending is appended as given. Names in
// reserved count as existing: a batch reserves the names it has handed out, so
// two sources with the same name never get the same destination even before
// either output file is written.
std::string DestinationName(const std::string& folder, const std::string& sourceFile, const std::string& ending,
                            const std::set<std::string>& reserved = {});

// Whether a name is taken; the plain form asks the file system.
using NameTaken = std::function<bool(const std::string& path)>;
std::string DestinationName(const std::string& folder, const std::string& sourceFile, const std::string& ending,
                            const std::set<std::string>& reserved, const NameTaken& taken);

// The file system's answer: anything at path, a dangling link included, takes the name.
bool NameTakenOnDisk(const std::string& path);

}  // namespace quadrel
