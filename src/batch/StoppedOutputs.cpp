/*
 * Deletes the partial output of each job that started but did not finish, and gives the jobs
 * stopped by a cancel the stopped text.
 */
#include "batch/StoppedOutputs.h"

#include <filesystem>

namespace quadrel {

namespace {
constexpr const char* kCancelled = "Cancelled";  // the batch's own word for a job ended by a stop
}  // namespace

bool RemovePartWrittenOutput(const std::string& file) {
  if (file.empty()) return false;
  const std::filesystem::path path(file);
  std::error_code ec;
  // symlink_status does not follow a link, so only a regular file at the name itself is removed.
  if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::regular) return false;
  return std::filesystem::remove(path, ec);
}

bool StoppedByCancel(const BatchJobResult& result) {
  return result.Started && !result.Finished && result.Verdict.Outcome == JobOutcome::Stopped;
}

void RemoveUnfinishedOutputs(std::vector<BatchJobResult>& results) {
  for (BatchJobResult& r : results) {
    if (!r.Started || r.Finished) continue;
    RemovePartWrittenOutput(r.DestFile);
    if (!StoppedByCancel(r)) continue;
    // A message other than an empty one or the cancel word is kept, and the reason copies it.
    if (r.Message.empty() || r.Message == kCancelled) r.Message = kStoppedOutputText;
    r.Verdict.Reason = r.Message;
  }
}

}  // namespace quadrel
