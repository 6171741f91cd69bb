#pragma once
// The progress report made at the progress interval and at the end of a run, and the
// final statistics line.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/EngineEvents.h"
#include "engine/TaskState.h"

namespace quadrel {

// What a report reads.
struct ProgressSources {
  const std::vector<std::unique_ptr<OutputStream>>& streams;
  const std::vector<std::unique_ptr<OutputFile>>& outputs;  // the first one's size is reported
  const RunFigures& figures;
  int verbosity = 0;
  bool showQpHistogram = false;
};
ProgressSources ProgressSourcesOf(const TaskState& state);

class RunProgress {
 public:
  // The task's progress event; empty when it has none.
  using Sink = std::function<void(const TProgressInfo& progress)>;

  // intervalUs: the least time between two reports during the run; taskIndex: the
  // task's index, told with every report.
  RunProgress(int64_t intervalUs, int taskIndex, Sink sink)
      : interval_(intervalUs), taskIndex_(taskIndex), sink_(std::move(sink)) {}

  // The run's clock starts (frames per second count from here).
  void Start();
  // Reports when the interval has passed since the last report; fileIndex: the input being read.
  void ReportWhenDue(const ProgressSources& sources, int fileIndex);
  // The final report and statistics line.
  void ReportFinal(const ProgressSources& sources) { Report(sources, -1, true); }

 private:
  void Report(const ProgressSources& sources, int fileIndex, bool final);

  int64_t interval_;
  int taskIndex_;
  Sink sink_;
  std::chrono::steady_clock::time_point start_{};
  std::chrono::steady_clock::time_point lastReport_{};
  int64_t syncChangesShown_ = 0;  // pictures dropped and repeated when the status line last told of them
  double toldSeconds_ = 0;        // the output time of the latest report
};

}  // namespace quadrel
