#pragma once
// Opening a task's output with the pending settings: choosing the muxer, creating its
// video, audio and subtitle streams, metadata, and opening the file for writing. An
// output that names one of the task's inputs is refused before anything is written.
#include <string>

#include "engine/TaskState.h"

namespace quadrel {

// Opens fileName as the next output: the new number of outputs, or -1 with the reason
// in error. Stream creation errors are reported the same way.
int OpenOutputFile(TaskState& state, const std::string& fileName, std::string& error);

// Adds a stream of that kind to the last opened output with the pending settings of
// that kind ("newvideo", "newaudio", "newsubtitle"). Throws FFmpegException.
void AddOutputStream(TaskState& state, AVMediaType kind);

// True when outputName names the same file as inputName (same path, or the same file
// through another path or a link).
bool SameFile(const std::string& outputName, const std::string& inputName);

}  // namespace quadrel
