#pragma once
// What a stopped batch leaves behind: a job stopped before its end wrote only a
// part of its output, and that part is not a result. Used by the window's Cancel
// (and every other way a running batch is stopped there), by quadrel-cli convert
// when a stop signal ends its batch, and by the job list restored after a crash.
// Jobs that ended on their own, done or failed, keep what they wrote.
#include <string>
#include <vector>

#include "batch/BatchProgress.h"

namespace quadrel {

inline constexpr const char* kStoppedOutputText = "cancelled before its end; nothing was kept";

// Removes a part-written output when it is a plain file; a device, a pipe, a
// folder or a link named as the output stays. True when it removed the file.
bool RemovePartWrittenOutput(const std::string& file);

// A job that had a task and was stopped by a cancel (the engine ended it, or never
// started it, because the batch was stopped).
bool StoppedByCancel(const BatchJobResult& result);

// Removes the output of every job stopped by a cancel and says so in its message
// and its verdict's reason.
// Only a plain file is taken away (RemovePartWrittenOutput): every destination
// was a free name when the batch planned it and the batch's task created it, so
// nothing older is lost.
// Returns the indexes of the results that were stopped.
std::vector<std::size_t> RemoveStoppedOutputs(std::vector<BatchJobResult>& results);

}  // namespace quadrel
