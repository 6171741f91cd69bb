#include "cli/DryRun.h"

#include <ostream>
#include <set>

#include "batch/DestinationName.h"
#include "batch/JobProblems.h"
#include "cli/Command.h"
#include "cli/JsonEvents.h"

namespace quadrel::cli {

int RunDryRun(const DryRunPlan& plan, TAVProbe& probe, std::ostream& out, bool json) {
  std::set<std::string> reserved;
  std::set<std::string> seen;
  bool allCanRun = true;
  for (const std::string& source : plan.Sources) {
    if (!seen.insert(source).second) continue;  // named twice: one job, as in the list
    std::vector<std::string> problems;
    std::string output;
    if (!probe.LoadFile(source)) {
      problems.push_back("cannot open the source: " + probe.LastErrorText());
    } else {
      problems = ProblemsBeforeRun({probe.VideoStreamCount() > 0, probe.AudioStreamCount() > 0},
                                   NeedsOfFormat(plan.FormatCode), plan.OutputFolder);
      output = DestinationName(plan.OutputFolder, probe.SourceFileName(), "." + plan.FileExt, reserved);
      if (problems.empty()) reserved.insert(output);
    }
    probe.CloseFile();
    allCanRun = allCanRun && problems.empty();
    if (json) {
      out << PlanEventLine(source, output, problems) << '\n';
      continue;
    }
    out << source << " -> " << (output.empty() ? "-" : output) << '\n';
    for (const std::string& p : problems) out << "  problem: " << p << '\n';
  }
  return allCanRun ? kExitOk : kExitFailed;
}

}  // namespace quadrel::cli
