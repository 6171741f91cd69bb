#pragma once
// What a stopped batch leaves behind: a job stopped before its end wrote only a
// part of its output, and that part is not a result. Used by the window's Cancel
// (and every other way a running batch is stopped there), by quadrel-cli convert
// when a stop signal ends its batch, and by the job list restored after a crash.
// Jobs done keep their file.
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

// After a batch was stopped: removes the output of every job that had a task and
// did not finish (the ones stopped, and the ones that failed before the stop), so
// what stays in the output folder is whole conversions only; the message and
// the verdict's reason of each stopped job say so. Only a plain file is taken
// away (RemovePartWrittenOutput): every destination was a free name when the
// batch planned it and the batch's task created it, so nothing older is lost.
void RemoveUnfinishedOutputs(std::vector<BatchJobResult>& results);

}  // namespace quadrel
