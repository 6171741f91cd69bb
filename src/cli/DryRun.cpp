/*
 * Prints a dry run of a conversion batch. It copies the plan's jobs and adds one job with a single
 * problem for each source that could not be opened. It puts all jobs in the order the files were
 * named, then writes each job as plain lines or as one JSON plan line. The result is failure as
 * soon as any one job would not run.
 */
#include "cli/DryRun.h"

#include <ostream>

#include "cli/Command.h"
#include "cli/ConvertRequest.h"
#include "cli/ConvertSummary.h"
#include "cli/JsonEvents.h"

namespace quadrel::cli {

int RunDryRun(const BatchPlan& plan, const std::vector<BatchJobResult>& unreadable,
              const std::vector<std::string>& files, bool json, std::ostream& out) {
  // A copy, so the unreadable sources can be appended without changing the plan.
  std::vector<PlannedJob> jobs = plan.Jobs;
  for (const BatchJobResult& r : unreadable) {
    PlannedJob& job = jobs.emplace_back();
    job.SourceFile = r.SourceFile;
    job.Problems.push_back(kCannotOpenText + r.Message);
  }
  InNamedOrder(jobs, files, [](const PlannedJob& job) { return job.SourceFile; });
  bool allRun = true;
  for (const PlannedJob& job : jobs) {
    allRun = allRun && job.Runs();
    if (json) {
      out << PlanEventLine(job.SourceFile, job.DestFile, job.Problems) << '\n';
      continue;
    }
    out << job.SourceFile << " -> " << (job.DestFile.empty() ? "-" : job.DestFile) << '\n';
    for (const std::string& note : job.Notes) out << "  note: " << note << '\n';
    for (const std::string& problem : job.Problems) out << "  problem: " << problem << '\n';
  }
  // allRun starts true, so an empty list of jobs ends with kExitOk.
  return allRun ? kExitOk : kExitFailed;
}

}  // namespace quadrel::cli
