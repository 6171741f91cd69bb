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
  if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::regular) return false;
  return std::filesystem::remove(path, ec);
}

bool StoppedByCancel(const BatchJobResult& result) {
  return result.Started && !result.Finished && result.Verdict.Outcome == JobOutcome::Stopped;
}

std::vector<std::size_t> RemoveStoppedOutputs(std::vector<BatchJobResult>& results) {
  std::vector<std::size_t> stopped;
  for (std::size_t i = 0; i < results.size(); ++i) {
    BatchJobResult& r = results[i];
    if (!StoppedByCancel(r)) continue;
    stopped.push_back(i);
    if (r.Message.empty() || r.Message == kCancelled) r.Message = kStoppedOutputText;
    r.Verdict.Reason = r.Message;
    RemovePartWrittenOutput(r.DestFile);
  }
  return stopped;
}

}  // namespace quadrel
